// The preview's thread: only the latest request is answered, a newer one or a cancel ends a
// download for another entry at once, and an address is fetched once until it is reloaded.
#include "job/preview_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <vector>

#include "tests/support/http_test_server.h"
#include "tests/support/temp_dir.h"
#include "util/utf.h"

namespace quillet {
namespace {

using namespace std::chrono_literals;

// What the worker delivered, waited for on the test's thread.
class Deliveries {
 public:
  PreviewWorker::Delivery Sink() {
    return [this](std::uint64_t generation, std::shared_ptr<const PreviewResult> result) {
      const std::lock_guard lock(mutex_);
      got_.push_back({generation, std::move(result)});
      arrived_.notify_all();
    };
  }
  // The delivery number `n` (from 1), or nothing within `time`.
  std::optional<std::pair<std::uint64_t, std::shared_ptr<const PreviewResult>>> Wait(size_t n,
                                                                                     std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, time, [&] { return got_.size() >= n; })) return std::nullopt;
    return got_[n - 1];
  }
  size_t Count() {
    const std::lock_guard lock(mutex_);
    return got_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<const PreviewResult>>> got_;
};

// A server whose page never finishes: its download runs until it is stopped.
class StallingServer : public testing::HttpTestServer {
 public:
  StallingServer() {
    testing::CannedResponse stall;
    stall.Body = "<p>never complete";
    stall.Stall = true;
    Serve("/stall.html", stall);
  }
};

PreviewRequest RequestFor(const Text& item, const testing::TempDir& dir) {
  PreviewRequest request;
  request.item = item;
  request.settings.convert.AppDir = FromUtf8(dir.Path());
  return request;
}

TEST(PreviewWorker, ANewerRequestSupersedesOneWhoseDownloadIsUnderWay) {
  testing::TempDir dir("preview");
  StallingServer server;
  Deliveries deliveries;
  PreviewWorker worker(deliveries.Sink());

  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t first = worker.Request(RequestFor(FromUtf8(server.Url("/stall.html")), dir));
  std::this_thread::sleep_for(200ms);  // the download has started
  const std::uint64_t second = worker.Request(RequestFor(FromUtf8(dir.Write("page.html", "<p>local")), dir));
  EXPECT_GT(second, first);
  const auto delivered = deliveries.Wait(1, 10s);
  ASSERT_TRUE(delivered);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);  // not the stall time-out
  EXPECT_EQ(delivered->first, second);
  EXPECT_EQ(delivered->second->lines.back(), u"local");
  EXPECT_FALSE(deliveries.Wait(2, 300ms));  // the first is never answered
}

TEST(PreviewWorker, CancelAnswersNothingAndStopsTheDownload) {
  testing::TempDir dir("preview");
  StallingServer server;
  Deliveries deliveries;
  PreviewWorker worker(deliveries.Sink());
  worker.Request(RequestFor(FromUtf8(server.Url("/stall.html")), dir));
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(worker.Busy());
  worker.Cancel();
  for (int i = 0; i < 100 && worker.Busy(); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(worker.Busy());
  EXPECT_EQ(deliveries.Count(), 0u);
}

// Changing a setting converts the kept bytes again; only Reload fetches the address anew.
TEST(PreviewWorker, DownloadsAnAddressOnceUntilReloaded) {
  testing::TempDir dir("preview");
  testing::HttpTestServer server;
  testing::CannedResponse page;
  page.Body = "<title>T</title><h1>Head</h1><a href=\"x.html\">x</a>";
  server.Serve("/page.html", page);
  Deliveries deliveries;
  PreviewWorker worker(deliveries.Sink());
  PreviewRequest request = RequestFor(FromUtf8(server.Url("/page.html")), dir);
  worker.Request(request);
  ASSERT_TRUE(deliveries.Wait(1, 10s));
  request.settings.convert.H1Str = u"# ";
  request.settings.convert.InsertLink = true;
  request.settings.convert.OnlyExLink = false;
  worker.Request(request);
  const auto second = deliveries.Wait(2, 10s);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->second->downloaded);
  EXPECT_EQ(second->second->lines.front(), u"# Head");
  // Links resolve against the address, as in the job.
  EXPECT_NE(second->second->lines.back().find(FromUtf8(server.Url("/x.html"))), Text::npos);
  EXPECT_EQ(server.Requests().size(), 1u);

  worker.Reload(request.item);
  worker.Request(request);
  ASSERT_TRUE(deliveries.Wait(3, 10s));
  EXPECT_EQ(server.Requests().size(), 2u);
  // The download file is gone afterwards.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(PreviewWorker, AFailedDownloadGivesTheJobsMessageWithItsReason) {
  testing::TempDir dir("preview");
  Deliveries deliveries;
  PreviewWorker worker(deliveries.Sink());
  const Text address = FromUtf8("http://127.0.0.1:" + std::to_string(testing::UnusedLoopbackPort()) + "/x.html");
  worker.Request(RequestFor(address, dir));
  const auto delivered = deliveries.Wait(1, 20s);
  ASSERT_TRUE(delivered);
  EXPECT_FALSE(delivered->second->loaded);
  EXPECT_EQ(delivered->second->message, u"入力HTML文書を取得できません\r\n" + address + u"\r\n指定URLを開けせん");
}

}  // namespace
}  // namespace quillet
