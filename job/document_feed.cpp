#include "job/document_feed.h"

#include <filesystem>
#include <iterator>
#include <system_error>

#include "job/naming.h"
#include "util/utf.h"

namespace quillet {
namespace {

// Whether the list item names the file at `path`. Only items of the same file name are
// looked at closely, so a job that writes thousands of files asks the file system rarely.
bool NamesFile(TextView item, TextView path) {
  if (item == kStandardInputItem || IsAddress(item) || FileNamePart(item) != FileNamePart(path)) return false;
  std::error_code error;
  const auto itemPath = std::filesystem::weakly_canonical(ToUtf8(item), error);
  if (error) return false;
  return itemPath == std::filesystem::weakly_canonical(ToUtf8(path), error) && !error;
}

void AppendLines(StringList& to, StringList&& lines) {
  if (to.empty()) {
    to = std::move(lines);
    return;
  }
  to.insert(to.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
}

}  // namespace

DocumentFeed::DocumentFeed(const JobWindow& window, Platform& platform, Converter& cv, const RuleList& rules,
                           bool join, int workers, OutputFolderOf outputFolderOf, std::function<void()> whileWaiting)
    : window_(window),
      platform_(platform),
      cv_(cv),
      rules_(rules),
      join_(join),
      outputFolderOf_(std::move(outputFolderOf)),
      whileWaiting_(std::move(whileWaiting)) {
  if (workers > 1) workers_.emplace(workers, cv_, rules_);
}

DocumentFeed::~DocumentFeed() = default;

bool DocumentFeed::ConvertNext(const Text& item) {
  output_.reset();
  if (workers_) return TakeFromWorkers();
  DocumentTask task{item, nullptr};
  if (item == kStandardInputItem) task.bytes = ReadStandardInput();
  return ConvertHere(task);
}

bool DocumentFeed::ConvertHere(const DocumentTask& task) { return LoadAndConvert(cv_, task, rules_); }

// A document converted ahead is taken as it is unless what it was converted from, or with,
// has changed since: its file was written by the job in the meantime, or it was guessed to
// follow lines in a joined output that turned out to be empty (or the other way round).
// Then it is converted again here, as it would have been without workers.
bool DocumentFeed::TakeFromWorkers() {
  SubmitAhead();
  const Pending pending = std::move(pending_.front());
  pending_.pop_front();
  ConvertedDocument document = workers_->TakeNext(whileWaiting_);
  SubmitAhead();
  const bool guessedWrong = document.askedEarlierOutput && document.earlierOutput != !cv_.OutLines.empty();
  if (pending.inputRewritten || guessedWrong) return ConvertHere({pending.item, pending.bytes});
  if (document.error) std::rethrow_exception(document.error);
  if (!document.loaded) return false;
  AppendLines(cv_.OutLines, std::move(document.lines));
  cv_.Title = std::move(document.title);
  output_ = std::move(document.output);
  return true;
}

void DocumentFeed::SubmitAhead() {
  while (submitted_ < window_.ItemCount() && workers_->HasRoom()) {
    DocumentTask task{window_.Item(submitted_), nullptr};
    if (task.item == kStandardInputItem) task.bytes = ReadStandardInput();
    // The first document of a joined output comes first; any later one most likely follows
    // the lines of those before it.
    task.earlierOutput = join_ && submitted_ > 0;
    if (outputFolderOf_) task.outputFolder = outputFolderOf_(task.item);
    pending_.push_back({task.item, task.earlierOutput ? task.bytes : nullptr});
    workers_->Submit(std::move(task));
    ++submitted_;
  }
}

void DocumentFeed::NoteWritten(const Text& path) {
  for (Pending& pending : pending_)
    if (NamesFile(pending.item, path)) pending.inputRewritten = true;
}

std::shared_ptr<const std::string> DocumentFeed::ReadStandardInput() {
  std::string bytes;
  if (!platform_.ReadStandardInput(bytes)) return nullptr;
  return std::make_shared<const std::string>(std::move(bytes));
}

}  // namespace quillet
