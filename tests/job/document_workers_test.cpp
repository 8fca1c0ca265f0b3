// The worker threads of a job: documents come back in the order they were given, each
// thread downloads through a file of its own, and stopping does not wait for a download.
#include "job/document_workers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "engine/rules.h"
#include "load/loader.h"
#include "tests/support/http_test_server.h"
#include "tests/support/temp_dir.h"
#include "util/utf.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(DocumentWorkers, GiveBackDocumentsInTheOrderTheyCame) {
  testing::TempDir dir("workers");
  ConvertSettings settings;
  settings.AppDir = FromUtf8(dir.Path());
  RuleList rules;
  rules.AddRow(u"/([a-z]+)-(\\d+)/\t$2.$1");  // one shared expression, matched on every thread
  DocumentWorkers workers(3, settings, rules);
  const int count = 200;
  int submitted = 0, taken = 0;
  auto noWait = [] {};
  while (taken < count) {
    while (submitted < count && workers.HasRoom()) {
      // Larger documents early, so later ones are often done first.
      const std::string body = std::string(submitted < 20 ? 20000 : 1, ' ') + "page-" + std::to_string(submitted);
      workers.Submit({FromUtf8(dir.Write(std::to_string(submitted) + ".html", "<title>t" + std::to_string(submitted) +
                                                                                  "</title>" + body))});
      ++submitted;
    }
    ConvertedDocument document = workers.TakeNext(noWait);
    ASSERT_FALSE(document.error);
    ASSERT_TRUE(document.loaded);
    EXPECT_EQ(document.title, u"t" + FromUtf8(std::to_string(taken)));
    EXPECT_EQ(document.lines, StringList{FromUtf8(std::to_string(taken) + ".page")});
    ++taken;
  }
}

TEST(DocumentWorkers, TellWhatTheyCouldNotLoadOrConvert) {
  testing::TempDir dir("workers");
  ConvertSettings settings;
  RuleList rules;
  rules.AddRow(u"/(a+)+$/\tx");
  DocumentWorkers workers(2, settings, rules);
  workers.Submit({FromUtf8(dir.PathOf("missing.html"))});
  workers.Submit({FromUtf8(dir.Write("runaway.html", std::string(3000, 'a') + "b"))});
  workers.Submit({u"-"});  // standard input that could not be read
  ConvertedDocument missing = workers.TakeNext([] {}), runaway = workers.TakeNext([] {}), input = workers.TakeNext([] {});
  EXPECT_FALSE(missing.loaded);
  EXPECT_FALSE(missing.error);
  EXPECT_TRUE(runaway.error);
  EXPECT_FALSE(input.loaded);
}

// A job that stops (Esc, or a document that failed) ends the downloads its workers started
// at once, and their files go with them.
TEST(DocumentWorkers, StoppingEndsDownloadsUnderWay) {
  testing::TempDir dir("workers");
  testing::HttpTestServer stalled, other;
  testing::CannedResponse stall;
  stall.Body = "<p>never complete";
  stall.Stall = true;
  stalled.Serve("/stall.html", stall);
  other.Serve("/stall.html", stall);
  ConvertSettings settings;
  settings.AppDir = FromUtf8(dir.Path());
  RuleList rules;
  const auto start = std::chrono::steady_clock::now();
  {
    DocumentWorkers workers(2, settings, rules);
    workers.Submit({FromUtf8(stalled.Url("/stall.html"))});
    workers.Submit({FromUtf8(other.Url("/stall.html"))});
    // Both transfers are under way, each into a file of its own.
    const auto deadline = start + 20s;
    while ((stalled.Requests().empty() || other.Requests().empty()) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(10ms);
    ASSERT_EQ(stalled.Requests().size() + other.Requests().size(), 2u);
    std::this_thread::sleep_for(100ms);
    std::set<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path())) files.insert(entry.path().filename());
    EXPECT_EQ(files, (std::set<std::string>{"$$~DOWLD-1.tmp", "$$~DOWLD-2.tmp"}));
  }
  // The stall time-out is a minute: the transfers did not run out, they were ended.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST(WorkerCount, AtLeastOneAtMostTheDocuments) {
  const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  EXPECT_EQ(WorkerCount(0, 1000), std::min(cores, kMostWorkers));
  EXPECT_EQ(WorkerCount(0, 1), 1);
  EXPECT_EQ(WorkerCount(8, 3), 3);
  EXPECT_EQ(WorkerCount(8, 0), 1);
  EXPECT_EQ(WorkerCount(500, 1000), kMostWorkers);
}

}  // namespace
}  // namespace quillet
