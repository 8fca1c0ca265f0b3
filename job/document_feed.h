// The documents of a job, converted into the job's converter one after another in list
// order: on the job's own thread, or read and converted ahead on workers and handed over as
// the job reaches them. Either way the job sees the same lines and titles.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/converter.h"
#include "job/document_workers.h"
#include "job/job_driver.h"
#include "job/platform.h"

namespace quillet {

class RuleList;

class DocumentFeed {
 public:
  // The folder a list item's output file goes to, when each document is written to a file of
  // its own.
  using OutputFolderOf = std::function<Text(const Text& item)>;

  // `workers` threads convert ahead of the job, or none when it is 1. `cv` holds the job's
  // settings; `rules` must outlive the feed. With `outputFolderOf` the workers also write
  // each document's output ahead into its folder, for the job to name (TakeOutput).
  // `whileWaiting` runs on the job's thread while it waits for a document; what it throws
  // ends the wait.
  DocumentFeed(const JobWindow& window, Platform& platform, Converter& cv, const RuleList& rules, bool join,
               int workers, OutputFolderOf outputFolderOf, std::function<void()> whileWaiting);
  // Stops the workers: nothing read ahead is kept.
  ~DocumentFeed();

  // Converts the next list item, `item`: its lines go after those in cv.OutLines and its
  // title into cv.Title. Items come in list order, from the first. False when the item gives
  // no document; what loading or converting throws is thrown here.
  bool ConvertNext(const Text& item);

  // The output of the document ConvertNext converted last, when a worker has written it ahead.
  std::optional<PendingOutput> TakeOutput() { return std::exchange(output_, std::nullopt); }

  // The job has written the file `path`: a document read ahead from that file is read again
  // when its turn comes, as it would have been read after the write.
  void NoteWritten(const Text& path);

 private:
  // What the job remembers of a document given to the workers.
  struct Pending {
    Text item;
    std::shared_ptr<const std::string> bytes;  // standard input, kept while it may be needed again
    bool inputRewritten = false;
  };

  void SubmitAhead();
  bool ConvertHere(const DocumentTask& task);
  bool TakeFromWorkers();
  std::shared_ptr<const std::string> ReadStandardInput();

  const JobWindow& window_;
  Platform& platform_;
  Converter& cv_;
  const RuleList& rules_;
  const bool join_;
  OutputFolderOf outputFolderOf_;
  std::function<void()> whileWaiting_;
  std::optional<PendingOutput> output_;
  std::optional<DocumentWorkers> workers_;
  std::deque<Pending> pending_;  // submitted and not yet taken, in list order
  int submitted_ = 0;
};

}  // namespace quillet
