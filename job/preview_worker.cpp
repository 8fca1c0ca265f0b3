#include "job/preview_worker.h"

#include <exception>
#include <utility>

#include "load/download.h"
#include "util/utf.h"

namespace quillet {

PreviewWorker::PreviewWorker(Delivery deliver) : deliver_(std::move(deliver)), thread_(&PreviewWorker::Work, this) {}

PreviewWorker::~PreviewWorker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    stopDownload_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

std::uint64_t PreviewWorker::Request(PreviewRequest request) {
  std::uint64_t generation;
  {
    const std::lock_guard lock(mutex_);
    generation = ++generation_;
    // A download for another entry is no longer wanted; one for this entry is kept for it.
    if (running_ != 0 && request.item != runningItem_) stopDownload_ = true;
    waiting_ = std::move(request);
  }
  wake_.notify_one();
  return generation;
}

void PreviewWorker::Cancel() {
  const std::lock_guard lock(mutex_);
  ++generation_;
  waiting_.reset();
  stopDownload_ = true;
}

void PreviewWorker::Reload(const Text& item) {
  const std::lock_guard lock(mutex_);
  downloads_.erase(item);
}

bool PreviewWorker::Busy() const {
  const std::lock_guard lock(mutex_);
  return waiting_.has_value() || running_ != 0;
}

bool PreviewWorker::Stale(std::uint64_t generation) const {
  const std::lock_guard lock(mutex_);
  return stopping_ || generation != generation_;
}

// The kept download of the entry's address, fetched now when there is none; null for an
// entry that is no address. A download stopped by a newer request is not kept.
std::shared_ptr<const DownloadedDocument> PreviewWorker::Downloaded(const PreviewRequest& request) {
  const Text address = ItemAddress(request.item);
  if (address.empty()) return nullptr;
  {
    const std::lock_guard lock(mutex_);
    auto kept = downloads_.find(request.item);
    if (kept != downloads_.end() && kept->second->url == address) return kept->second;
  }
  ConvertSettings settings = request.settings.convert;
  // A file of its own, so that a job started while the preview downloads never shares it.
  settings.DownloadFile = TaggedDownloadFile(settings, u"-preview");
  DownloadOptions options = LoaderDownloadOptions();
  options.WhileWaiting = nullptr;  // only the window's thread may repaint it
  options.Stop = &stopDownload_;
  auto document = std::make_shared<const DownloadedDocument>(DownloadDocument(settings, address, options));
  const std::lock_guard lock(mutex_);
  if (!stopDownload_) downloads_[request.item] = document;
  return document;
}

void PreviewWorker::Work() {
  Converter cv;
  for (;;) {
    PreviewRequest request;
    std::uint64_t generation;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || waiting_.has_value(); });
      if (stopping_) return;
      request = std::move(*waiting_);
      waiting_.reset();
      generation = running_ = generation_;
      runningItem_ = request.item;
      stopDownload_ = false;
    }
    auto result = std::make_shared<PreviewResult>();
    try {
      const std::shared_ptr<const DownloadedDocument> downloaded = Downloaded(request);
      if (!Stale(generation)) *result = ConvertForPreview(request, cv, downloaded);
    } catch (const std::exception& error) {
      // Reading a shortcut or creating the download file failed: the job shows such an
      // error's own message.
      result->message = FromUtf8(error.what());
    }
    {
      const std::lock_guard lock(mutex_);
      running_ = 0;
    }
    if (!Stale(generation)) deliver_(generation, std::move(result));
  }
}

}  // namespace quillet
