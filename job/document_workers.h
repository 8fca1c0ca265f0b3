// A job's documents loaded and converted on worker threads, each with a Converter of its own,
// while the job takes them back one by one in list order and commits them on its own thread.
//
// The job submits tasks in list order, never more than Capacity() ahead of the one it takes
// next, so a list of any length holds only a few converted documents at a time. Workers start
// the tasks in the order they came; a worker that finishes early waits for no one, and the
// job waits only for the document it commits next.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/settings.h"
#include "job/load_and_convert.h"
#include "job/output_writer.h"
#include "load/download.h"
#include "util/string_list.h"
#include "util/text.h"

namespace quillet {

class RuleList;

// A document as a worker left it for the job.
struct ConvertedDocument {
  bool loaded = false;          // false: the item gave no document
  StringList lines;             // the output lines of this document alone
  Text title;
  std::exception_ptr error;     // what loading or converting threw; the rest is then empty
  bool earlierOutput = false;   // the task's value
  bool askedEarlierOutput = false;  // whether `lines` depend on it
  std::optional<PendingOutput> output;  // written into the task's output folder
};

class DocumentWorkers {
 public:
  // Starts `workers` threads that convert with `settings` and `rules`; `rules` must outlive
  // this object. Each thread downloads through a file of its own, named after the one of
  // `settings`.
  DocumentWorkers(int workers, const ConvertSettings& settings, const RuleList& rules);
  // Stops: tasks not started are dropped, downloads under way end at once, and every thread
  // is joined (a conversion under way runs to its end).
  ~DocumentWorkers();
  DocumentWorkers(const DocumentWorkers&) = delete;
  DocumentWorkers& operator=(const DocumentWorkers&) = delete;

  // Whether another task may be submitted: fewer than a few per worker are waiting, running
  // or done and not yet taken.
  bool HasRoom() const;
  void Submit(DocumentTask task);
  // The document of the oldest task not yet taken; there must be one. While it is not ready,
  // calls `whileWaiting` on this thread every few hundredths of a second; what that throws
  // ends the wait and reaches the caller.
  ConvertedDocument TakeNext(const std::function<void()>& whileWaiting);

 private:
  struct Slot {
    DocumentTask task;
    bool started = false;
    bool done = false;
    ConvertedDocument document;
  };

  void Work(int worker);
  // The next task not started, marked started; null once the workers are to stop.
  Slot* NextTask();

  const ConvertSettings settings_;
  const RuleList& rules_;
  const DownloadOptions download_;  // the job thread's
  const size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable taskReady_;
  std::condition_variable documentReady_;
  std::deque<Slot> slots_;  // in list order; the front is taken next
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> threads_;
};

// The number of workers for a job of `documents` documents when `wanted` are asked for
// (0: as many as the machine has cores): at least 1, at most kMostWorkers and the number of
// documents.
int WorkerCount(int wanted, int documents);
inline constexpr int kMostWorkers = 64;

}  // namespace quillet
