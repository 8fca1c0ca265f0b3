// The preview's own thread: converts the latest request with a Converter of its own, so that
// the window never waits for a conversion. A request that arrives while another waits takes
// its place; one that arrives while another runs makes that one's result stale (it is never
// delivered) and stops its download. An address is downloaded once and its bytes kept until
// Reload.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "job/preview.h"

namespace quillet {

class PreviewWorker {
 public:
  // Called on the worker's thread with the generation of the request it answers and its
  // result; never for a request made stale by a later Request or by Cancel.
  using Delivery = std::function<void(std::uint64_t generation, std::shared_ptr<const PreviewResult> result)>;

  explicit PreviewWorker(Delivery deliver);
  // Stops: a download under way ends at once, a conversion under way runs to its end, and
  // nothing more is delivered.
  ~PreviewWorker();
  PreviewWorker(const PreviewWorker&) = delete;
  PreviewWorker& operator=(const PreviewWorker&) = delete;

  // Asks for the preview of `request` and returns its generation, greater than any before.
  std::uint64_t Request(PreviewRequest request);
  // Makes every request so far stale.
  void Cancel();
  // The next preview of `item` downloads its address again.
  void Reload(const Text& item);
  // Whether a request waits or runs.
  bool Busy() const;

 private:
  void Work();
  std::shared_ptr<const DownloadedDocument> Downloaded(const PreviewRequest& request);
  bool Stale(std::uint64_t generation) const;

  Delivery deliver_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<PreviewRequest> waiting_;
  std::uint64_t generation_ = 0;     // of the latest request
  std::uint64_t running_ = 0;        // of the request under way, 0 when none
  Text runningItem_;                 // its list entry
  bool stopping_ = false;
  std::atomic<bool> stopDownload_{false};
  // Downloaded addresses by list entry; used only on the worker's thread, except Reload.
  std::map<Text, std::shared_ptr<const DownloadedDocument>> downloads_;
  std::thread thread_;
};

}  // namespace quillet
