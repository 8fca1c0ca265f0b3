// Runs side by side: with --batch, any number of Quillets convert at once, each into its own
// outputs, with working files of its own and without a window; without it, a second Quillet
// gives way to the running one as it always has. And -j, which changes nothing of the result.
#include <signal.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/cli_fixture.h"
#include "tests/support/fake_display.h"
#include "tests/support/http_test_server.h"
#include "tests/support/process_runner.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace quillet::testing;

// A page whose download never completes: a run that fetches it stays until it is killed.
std::string ServeStalledPage(HttpTestServer& server) {
  CannedResponse stall;
  stall.Body = Html("never complete");
  stall.Stall = true;
  server.Serve("/stall.html", stall);
  return server.Url("/stall.html");
}

class BatchTest : public CliFixture {
 protected:
  // Starts every run at once and waits for them all.
  std::vector<ProcessResult> RunAtOnce(const std::vector<std::vector<std::string>>& runs) {
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (const std::vector<std::string>& args : runs) children.push_back(std::make_unique<ChildProcess>(kProgram, args, Options()));
    std::vector<ProcessResult> results;
    for (const std::unique_ptr<ChildProcess>& child : children) results.push_back(child->Wait());
    return results;
  }

  // Files the runs beside others work with besides their outputs: none may stay behind.
  std::vector<std::string> WorkingFilesLeft() const {
    std::vector<std::string> left;
    for (const std::string& folder : {SettingsDir(), work_}) {
      if (!fs::exists(folder)) continue;
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("$$~DOWLD-") || name.starts_with(".quillet-")) left.push_back(entry.path().string());
      }
    }
    return left;
  }
};

TEST_F(BatchTest, TwentyRunsAtOnceBesideARunningQuillet) {
  // A Quillet that holds the single-instance lock for as long as its download stalls.
  HttpTestServer held;
  ChildProcess running(kProgram, {ServeStalledPage(held)}, Options());
  ASSERT_TRUE(WaitFor([&held] { return !held.Requests().empty(); }, 15s)) << "the running Quillet never asked";
  const std::optional<std::string> settingsBefore = MainSettingsBytes();

  HttpTestServer pages;
  pages.Serve("/page.html", {200, "OK", {}, Html("downloaded")});
  const std::string joined = WriteWork("join.ini", Settings({"[Option]", "JoinText=1"}));
  dir_.MakeDir("work/plain");
  dir_.MakeDir("work/batch");
  constexpr int kRuns = 20;
  std::vector<std::vector<std::string>> plain, batch;
  for (int i = 0; i < kRuns; ++i) {
    const std::string n = std::to_string(i);
    const std::string page = WriteWork("in/" + n + ".html", Html("page " + n));
    plain.push_back({"-I" + joined, "-O" + Work("plain/" + n + ".txt"), page, pages.Url("/page.html")});
    batch.push_back({"--batch", "-I" + joined, "-O" + Work("batch/" + n + ".txt"), page, pages.Url("/page.html")});
  }

  // Without the switch each gives way to the running one, as a second Quillet always has.
  std::vector<ProcessResult> results = RunAtOnce(plain);
  for (const ProcessResult& r : results) EXPECT_EQ(r.ExitCode, kExitOtherInstance) << Describe(r);
  EXPECT_EQ(Entries(Work("plain")), std::set<std::string>{});

  // With it, each converts beside the others into its own output.
  results = RunAtOnce(batch);
  for (int i = 0; i < kRuns; ++i) {
    EXPECT_EQ(results[i].ExitCode, kExitDone) << Describe(results[i]);
    EXPECT_EQ(ReadWork("batch/" + std::to_string(i) + ".txt"), "page " + std::to_string(i) + "\r\ndownloaded\r\n");
  }
  EXPECT_EQ(pages.Requests().size(), size_t{kRuns});
  EXPECT_EQ(WorkingFilesLeft(), std::vector<std::string>{});
  EXPECT_EQ(MainSettingsBytes(), settingsBefore) << "a run changed the main settings file";

  running.Kill(SIGKILL);
  running.Wait();
}

// The download file of a run beside others is its own: its name carries the process.
TEST_F(BatchTest, TheDownloadFileIsNamedAfterTheProcess) {
  HttpTestServer server;
  ChildProcess run(kProgram, {"--batch", ServeStalledPage(server)}, Options());
  ASSERT_TRUE(WaitFor([&server] { return !server.Requests().empty(); }, 15s));
  const std::string suffix = "-" + std::to_string(run.Pid()) + ".tmp";
  EXPECT_TRUE(WaitFor(
      [&] {
        for (const std::string& name : Entries(SettingsDir()))
          if (name.starts_with("$$~DOWLD-") && name.ends_with(suffix)) return true;
        return false;
      },
      5s))
      << "no download file of process " << run.Pid() << " in " << SettingsDir();
  run.Kill(SIGKILL);
  run.Wait();
}

// A run beside others that is not ready ends as one without a display does, even when a
// display answers: it never opens or activates a window.
TEST_F(BatchTest, NeverOpensAWindow) {
  const int number = 7000 + int(::getpid() % 1000);
  AbstractListener display("/tmp/.X11-unix/X" + std::to_string(number));
  ASSERT_TRUE(display.ok());
  ProcessOptions options = Options();
  options.Environment.push_back("DISPLAY=:" + std::to_string(number));
  options.TimeLimit = 10000ms;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--batch"}, {"--batch", WriteWork("page.html", Html("text")), "-O" + Work("out/")}}) {
    const ProcessResult r = QuilletWith(args, options);
    EXPECT_EQ(r.ExitCode, kExitNotReady) << Describe(r);
    EXPECT_NE(r.Err.find(args.size() == 1 ? kNeedInput : kNeedFileName), std::string::npos) << r.Err;
  }
}

// The number of workers changes nothing of what a job writes or says.
TEST_F(BatchTest, AnyNumberOfWorkersGivesTheSameResult) {
  std::vector<std::string> pages;
  for (int i = 0; i < 12; ++i)
    pages.push_back(WriteWork("in/" + std::to_string(i) + ".html",
                              Html("<h1>head</h1><p>page " + std::to_string(i), "<title>same</title>")));
  pages.insert(pages.begin() + 7, Work("in/missing.html"));
  const std::string named =
      WriteWork("named.ini", Settings({"[Option]", "Destination=2", "DstDir=" + Work("out"), "Title2Name=1",
                                       "AddSerNo=1"}));
  std::optional<ProcessResult> first;
  std::set<std::string> firstEntries;
  for (const std::vector<std::string>& workers : std::vector<std::vector<std::string>>{{"-j1"}, {"-j", "2"}, {"-j8"}, {}}) {
    fs::remove_all(Work("out"));
    dir_.MakeDir("work/out");
    std::vector<std::string> args = {"-I" + named, "-Ox"};  // a folder destination asks for a name
    args.insert(args.end(), workers.begin(), workers.end());
    args.insert(args.end(), pages.begin(), pages.end());
    const ProcessResult r = Quillet(args);
    EXPECT_EQ(r.ExitCode, kExitFailed) << Describe(r);
    const std::set<std::string> entries = Entries(Work("out"));
    EXPECT_EQ(entries.size(), 7u);  // same.txt, same(1).txt ... same(6).txt
    if (!first) {
      first = r;
      firstEntries = entries;
      continue;
    }
    EXPECT_EQ(r.Err, first->Err);
    EXPECT_EQ(r.Out, first->Out);
    EXPECT_EQ(entries, firstEntries);
  }
}

TEST_F(BatchTest, AWorkerCountThatIsNoNumberIsRefused) {
  const ProcessResult r = Quillet({"-jx", WriteWork("page.html", Html("text"))});
  EXPECT_EQ(r.ExitCode, kExitNotReady) << Describe(r);
  EXPECT_NE(r.Err.find("-jx"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Out, "");
}

}  // namespace
}  // namespace quillet
