#include "job/job_driver.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <optional>

#include "engine/rules.h"
#include "job/document_feed.h"
#include "job/document_workers.h"
#include "job/job_error.h"
#include "job/messages.h"
#include "job/output_writer.h"
#include "job/rule_rows.h"
#include "util/path.h"
#include "util/utf.h"

namespace quillet {
namespace {

class Job {
 public:
  Job(JobWindow& window, Platform& platform, Converter& cv) : window_(window), platform_(platform), cv_(cv) {}

  void Run() {
    Start();
    ConvertAll();
    Finish();
  }

 private:
  void Start() {
    window_.SetBusy(true);
    platform_.SetBusyCursor(true);
    settings_ = window_.ReadJobSettings();
    static_cast<ConvertSettings&>(cv_) = settings_.convert;
    cv_.EarlierOutput = false;  // OutLines holds every earlier line of the job
    rules_ = BuildRuleList(settings_.ruleRows);
    window_.ClearSelection();
    cv_.OutLines.clear();
  }

  bool SingleOutput() const { return WritesOneOutput(window_.ItemCount(), settings_.join); }

  // Documents are committed one by one in list order: selected, named, written. Workers may
  // have read and converted them ahead; nothing of a document after one that fails, or after
  // Esc, is ever written.
  void ConvertAll() {
    const int workers = WorkerCount(settings_.workers, window_.ItemCount());
    DocumentFeed::OutputFolderOf outputFolderOf;
    if (settings_.naming.Destination != 0 && !SingleOutput()) {
      outputFolderOf = [this](const Text& item) {
        return PerDocumentFolder(item, settings_.naming.Destination, settings_.naming.OutputFolder);
      };
    }
    feed_.emplace(window_, platform_, cv_, rules_, settings_.join, workers, std::move(outputFolderOf),
                  [this] { WhileWaiting(); });
    for (int i = 0; i < window_.ItemCount(); ++i) {
      platform_.ProcessMessages();
      StopIfAsked();
      Text item = window_.Item(i);
      window_.SetItemSelected(i, true);
      window_.SetStatusText(messages::kConverting + item);
      if (!settings_.join) cv_.OutLines.clear();
      if (!feed_->ConvertNext(item)) {
        StopIfAsked();  // a download the user stopped
        throw JobError(messages::kCannotLoad + Text(u"\r\n") + item);
      }
      if (settings_.naming.Destination != 0) NameOrWrite(i, item);
      window_.SetItemSelected(i, false);
    }
    feed_.reset();
  }

  void StopIfAsked() {
    if (!platform_.EscapeHeld()) return;
    platform_.FlushInput(true);
    throw JobError(messages::kAborted);
  }

  // While workers have not yet converted the document the job commits next, the window
  // handles its messages, and Esc (or a close) stops the job there too.
  void WhileWaiting() {
    platform_.ProcessMessages();
    StopIfAsked();
  }

  void NameOrWrite(int index, const Text& item) {
    if (SingleOutput()) {
      // The single file is written after the loop; its name may come from the first title.
      if (index == 0 && settings_.naming.TitleToName && !window_.FileNameEdited())
        window_.SetFileName(NameFromTitle(cv_.Title, settings_.naming.Title));
      return;
    }
    const JobNaming& n = settings_.naming;
    const Text path = PerDocumentPath(item, cv_.Title, n.Destination, n.OutputFolder, n.FileExt, n.TitleToName,
                                      n.AddSerialNo, n.Title);
    // A worker may have written the output already; it only needs its name now.
    std::optional<PendingOutput> written = feed_->TakeOutput();
    if (!(written ? written->Place(path) : WriteOutput(cv_, path)))
      throw JobError(messages::kSaveFailed + Text(u"\r\n") + path);
    feed_->NoteWritten(path);
  }

  void Write(const Text& path) {
    if (!WriteOutput(cv_, path)) throw JobError(messages::kSaveFailed + Text(u"\r\n") + path);
  }

  void Finish() {
    window_.SetStatusText(messages::kDone);
    if (!settings_.endSound.empty()) platform_.PlaySound(settings_.endSound);
    if (settings_.naming.Destination != 0 && SingleOutput()) {
      Text path = SingleOutputPath(settings_.naming.OutputFolder, window_.FileName(), settings_.naming.FileExt,
                                   settings_.naming.AddSerialNo);
      Write(path);
      if (settings_.openApp && !settings_.appName.empty() && !platform_.OpenInApplication(settings_.appName, path))
        throw JobError(messages::kCannotOpenOutput);
    }
    if (settings_.naming.Destination == 0) platform_.SetClipboardLines(cv_.OutLines);
    if (settings_.kill) DeleteSources();
    platform_.Pause(500);
  }

  void DeleteSources() {
    window_.RemoveAddressItems();
    if (window_.ItemCount() == 0) return;
    if (settings_.sureKill &&
        platform_.ShowMessage(messages::kWarningCaption, messages::kAskDelete, MessageIcon::kWarning,
                              MessageButtons::kOkCancel) != MessageAnswer::kOk)
      return;
    std::vector<Text> files;
    for (int i = 0; i < window_.ItemCount(); ++i) files.push_back(window_.Item(i));
    if (settings_.useTrash) {
      platform_.MoveToTrash(files);
    } else {
      for (const Text& file : files) {
        std::error_code error;
        if (!std::filesystem::remove(ToUtf8(file), error) || error)
          throw JobError(messages::kCannotDelete + Text(u"\r\n") + file);
      }
    }
    window_.ClearItems();
    window_.SetStatusText(messages::kDeleted);
  }

  JobWindow& window_;
  Platform& platform_;
  Converter& cv_;
  JobSettings settings_;
  RuleList rules_;
  std::optional<DocumentFeed> feed_;
};

void CleanUp(JobWindow& window, Platform& platform) {
  platform.SetBusyCursor(false);
  platform.FlushInput(false);
  window.SetBusy(false);
  window.UpdateJobState(false);
  window.EnablePages();
}

}  // namespace

JobOutcome RunJob(JobWindow& window, Platform& platform, Converter& cv) {
  JobOutcome outcome = JobOutcome::kDone;
  try {
    Job(window, platform, cv).Run();
  } catch (const JobError& error) {
    outcome = error.IsAbort() ? JobOutcome::kAborted : JobOutcome::kFailed;
    if (error.IsAbort())
      platform.ShowMessage(messages::kConfirmCaption, error.Message(), MessageIcon::kNone, MessageButtons::kOk);
    else
      platform.ShowMessage(messages::kWarningCaption, error.Message(), MessageIcon::kWarning, MessageButtons::kOk);
  } catch (const std::exception& error) {
    // Any other failure (a file that cannot be read, a runaway regular expression, memory)
    // ends the job with the error's own message, and the window never stays busy.
    outcome = JobOutcome::kFailed;
    platform.ShowMessage(u"Quillet", FromUtf8(error.what()), MessageIcon::kError, MessageButtons::kOk);
  }
  CleanUp(window, platform);
  return outcome;
}

}  // namespace quillet
