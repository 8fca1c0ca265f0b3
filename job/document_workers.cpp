#include "job/document_workers.h"

#include <algorithm>
#include <chrono>

#include "engine/converter.h"
#include "engine/rules.h"
#include "job/job_driver.h"
#include "job/naming.h"
#include "load/download.h"
#include "load/loader.h"
#include "util/path.h"
#include "util/utf.h"

namespace quillet {
namespace {

// Tasks per worker that may wait, run or lie converted ahead of the job: enough that a worker
// finds its next task at once while the job commits, few enough that a list of a million
// entries holds a handful of outputs.
constexpr size_t kTasksPerWorker = 2;

// How often the job's thread looks up while it waits: the window stays responsive and Esc
// is noticed.
constexpr auto kWaitStep = std::chrono::milliseconds(30);

}  // namespace

int WorkerCount(int wanted, int documents) {
  const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  const int asked = wanted > 0 ? wanted : cores;
  return std::clamp(std::min(asked, documents), 1, kMostWorkers);
}

DocumentWorkers::DocumentWorkers(int workers, const ConvertSettings& settings, const RuleList& rules)
    : settings_(settings),
      rules_(rules),
      download_(LoaderDownloadOptions()),
      capacity_(kTasksPerWorker * static_cast<size_t>(workers)) {
  threads_.reserve(static_cast<size_t>(workers));
  for (int worker = 0; worker < workers; ++worker) threads_.emplace_back(&DocumentWorkers::Work, this, worker);
}

DocumentWorkers::~DocumentWorkers() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  taskReady_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool DocumentWorkers::HasRoom() const {
  const std::lock_guard lock(mutex_);
  return slots_.size() < capacity_;
}

void DocumentWorkers::Submit(DocumentTask task) {
  {
    const std::lock_guard lock(mutex_);
    slots_.emplace_back().task = std::move(task);
  }
  taskReady_.notify_one();
}

ConvertedDocument DocumentWorkers::TakeNext(const std::function<void()>& whileWaiting) {
  std::unique_lock lock(mutex_);
  while (!slots_.front().done) {
    if (documentReady_.wait_for(lock, kWaitStep, [&] { return slots_.front().done; })) break;
    lock.unlock();
    whileWaiting();
    lock.lock();
  }
  ConvertedDocument document = std::move(slots_.front().document);
  slots_.pop_front();
  return document;
}

DocumentWorkers::Slot* DocumentWorkers::NextTask() {
  std::unique_lock lock(mutex_);
  Slot* next = nullptr;
  taskReady_.wait(lock, [&] {
    if (stopping_) return true;
    auto waiting = std::find_if(slots_.begin(), slots_.end(), [](const Slot& slot) { return !slot.started; });
    next = waiting == slots_.end() ? nullptr : &*waiting;
    return next != nullptr;
  });
  if (stopping_) return nullptr;
  next->started = true;
  return next;
}

void DocumentWorkers::Work(int worker) {
  // The job's download options, except that a download here never repaints a window (only
  // the window's own thread may) and ends once the job stops.
  DownloadOptions& download = LoaderDownloadOptions();
  download = download_;
  download.WhileWaiting = nullptr;
  download.Stop = &stopping_;
  Converter cv;
  static_cast<ConvertSettings&>(cv) = settings_;
  cv.DownloadFile = TaggedDownloadFile(settings_, u"-" + FromUtf8(std::to_string(worker + 1)));
  while (Slot* slot = NextTask()) {
    ConvertedDocument document;
    document.earlierOutput = cv.EarlierOutput = slot->task.earlierOutput;
    try {
      document.loaded = LoadAndConvert(cv, slot->task, rules_);
      if (document.loaded && slot->task.outputFolder)
        document.output = PendingOutput::Write(cv.OutLines, cv.OutputCodePage, *slot->task.outputFolder);
      document.lines = std::move(cv.OutLines);
      document.title = std::move(cv.Title);
      document.askedEarlierOutput = document.loaded && cv.Run.AskedEarlierOutput;
    } catch (...) {
      document.error = std::current_exception();
    }
    cv.OutLines.clear();
    slot->task.bytes.reset();
    {
      const std::lock_guard lock(mutex_);
      slot->document = std::move(document);
      slot->done = true;
    }
    documentReady_.notify_one();
  }
}

}  // namespace quillet
