// Faults met by the real program, end to end: a full disk, a kill in the middle of a write,
// inputs that change while they are read or never end, servers that misbehave, and many
// instances started at once. Each ends with a message and a status; nothing written before
// is lost, and no temporary file is left where it could be taken for an output.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/cli_fixture.h"
#include "tests/support/http_test_server.h"
#include "tests/support/process_runner.h"

namespace quillet {
namespace {

using namespace quillet::testing;

// The output writer's temporary files: ".quillet-<pid>-<n>.tmp" beside the output.
std::vector<std::string> TemporaryFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const std::string& name : Entries(dir)) {
    if (name.starts_with(".quillet-") && name.ends_with(".tmp")) names.push_back(name);
  }
  return names;
}

// A page of `lines` numbered lines, ASCII only, and the text the program writes for it.
std::string NumberedPage(int lines) {
  std::string page = "<html><head><title>Numbers</title></head><body>\n";
  char line[64];
  for (int i = 0; i < lines; ++i) page.append(line, std::snprintf(line, sizeof line, "line %08d<br>\n", i));
  return page + "</body></html>\n";
}
std::string NumberedText(int lines) {
  std::string text;
  char line[64];
  for (int i = 0; i < lines; ++i) text.append(line, std::snprintf(line, sizeof line, "line %08d\r\n", i));
  return text;
}

// The highest resident set size of a running process, in KiB (0 once it has ended).
long PeakResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return 0;
}

class FaultTest : public CliFixture {
 protected:
  void TearDown() override {
    EXPECT_FALSE(fs::exists(SettingsDir() + "/" + kDownloadFile)) << "the download file was left behind";
  }

  // The options of a download run: time-outs of two seconds instead of a minute.
  ProcessOptions DownloadOptions() const {
    ProcessOptions options = Options();
    options.Environment.push_back("QUILLET_TEST_DOWNLOAD_TIMEOUT=2");
    return options;
  }
};

// --- Writing ----------------------------------------------------------------------------------

// The file-size limit stands for a full disk: every write past it fails (the program ignores
// the signal that would otherwise end it there).
TEST_F(FaultTest, FullDiskFailsTheWriteAndKeepsTheEarlierOutputs) {
  const std::string small = WriteWork("a.html", NumberedPage(10));
  const std::string large = WriteWork("b.html", NumberedPage(20000));
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string failing;   // the output that cannot be written
    std::string kept;      // an output that must stay as it was
    std::string keptText;
  } cases[] = {
      {"single file over an earlier one", {"-O" + Work("b.txt"), large}, Work("b.txt"), "b.txt", "precious"},
      {"one file per document, the second too large", {"-Oname.txt", small, large}, Work("b.txt"), "a.txt",
       NumberedText(10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Work("a.txt"));
    WriteWork("b.txt", "precious");
    ProcessOptions options = Options();
    options.FileSizeLimit = 64 * 1024;
    const ProcessResult r = QuilletWith(c.args, options);
    EXPECT_EQ(r.ExitCode, kExitFailed) << Describe(r);
    EXPECT_NE(r.Err.find(kSaveFailed), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(c.failing), std::string::npos) << r.Err;
    EXPECT_EQ(ReadWork(c.kept), c.keptText);
    EXPECT_EQ(ReadWork("b.txt"), "precious");
    EXPECT_EQ(TemporaryFiles(work_), std::vector<std::string>{});
  }
}

TEST_F(FaultTest, KillWhileWritingKeepsTheEarlierOutputAndTheNextRunIsUndisturbed) {
  constexpr int kLines = 400'000;  // about 6 MB of output
  const std::string page = WriteWork("page.html", NumberedPage(kLines));
  const std::string output = WriteWork("out.txt", "precious");
  ProcessOptions options = Options();
  options.TimeLimit = 180s;  // a sanitizer build converts it ten times slower
  ChildProcess killed(kProgram, {"-O" + output, page}, options);
  // Looked for every 0.2 ms: the write of the output takes tens of milliseconds.
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  while (TemporaryFiles(work_).empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(200us);
  }
  ASSERT_FALSE(TemporaryFiles(work_).empty()) << "the write never started";
  killed.Kill(SIGKILL);
  const ProcessResult k = killed.Wait();

  // Killed in the middle of the write: the earlier file is whole and the partial one is a
  // temporary file. A kill that came just after the rename leaves the whole new output.
  const std::string afterKill = ReadWork("out.txt");
  if (k.Signal == SIGKILL && afterKill == "precious") {
    EXPECT_EQ(TemporaryFiles(work_).size(), 1u);
  } else {
    EXPECT_EQ(afterKill, NumberedText(kLines));
  }

  const ProcessResult r = QuilletWith({"-O" + output, page}, options);
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  EXPECT_EQ(ReadWork("out.txt"), NumberedText(kLines));
  // The killed run's file is no input: with the page put aside, a search of the folder finds
  // no document at all.
  fs::rename(page, Work("page.data"));
  const ProcessResult search = Quillet({work_});
  EXPECT_EQ(search.ExitCode, kExitNotReady) << Describe(search);
  EXPECT_NE(search.Err.find(kNeedInput), std::string::npos) << search.Err;
}

// --- Inputs -----------------------------------------------------------------------------------

TEST_F(FaultTest, InputsThatAreNoFilesOrNeverEndGetAMessage) {
  const std::string empty = dir_.MakeDir("work/empty.html");
  const struct {
    const char* name;
    std::string item;
    int exitCode;
    std::string message;
  } cases[] = {
      {"endless device", "/dev/zero", kExitFailed, "/dev/zero"},
      {"random device", "/dev/urandom", kExitFailed, "/dev/urandom"},
      {"folder without documents", empty, kExitNotReady, kNeedInput},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult r = Quillet({c.item});
    EXPECT_EQ(r.ExitCode, c.exitCode) << Describe(r);
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
  }
}

// A writer rewrites the input while the program reads it: now shorter, now longer.
// Every run ends on its own with a status, and a converted text is lines of the page.
TEST_F(FaultTest, InputChangingWhileItIsReadEndsEveryRun) {
  const std::string page = WriteWork("page.html", NumberedPage(200000));
  const std::string content = NumberedPage(200000);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int round = 0; !done; ++round) {
      std::ofstream file(page, std::ios::binary | std::ios::trunc);
      const size_t size = content.size() / (1 + round % 7);
      for (size_t at = 0; at < size && !done; at += 65536) file.write(content.data() + at, std::min<size_t>(65536, size - at));
    }
  });
  for (int run = 0; run < 8; ++run) {
    SCOPED_TRACE(run);
    const ProcessResult r = Quillet({page});
    // Whatever was read is the start of the page: the same bytes stand at every offset.
    if (r.ExitCode == kExitDone) {
      EXPECT_TRUE(r.Out.starts_with("line 00000000\n")) << r.Out.substr(0, 200);
    } else {
      EXPECT_NE(r.Err.find(kCannotLoad), std::string::npos) << Describe(r);
    }
  }
  done = true;
  writer.join();
}

// --- Downloads --------------------------------------------------------------------------------

TEST_F(FaultTest, MisbehavingServersEndInTheMessageOrTheConvertedPage) {
  HttpTestServer server;
  using Ending = CannedResponse::Ending;
  const std::string words = "first second " + std::string(20000, 'x');
  const std::string body = Html(words);
  auto response = [&](int status, Ending end, uint64_t sendOnly, int64_t announced) {
    CannedResponse r;
    r.Status = status;
    r.Reason = status == 200 ? "OK" : "Trouble";
    r.Body = body;
    r.End = end;
    r.SendOnly = sendOnly;
    r.AnnouncedLength = announced;
    return r;
  };
  const std::string firstOnly = Html("first");
  CannedResponse shortLength = response(200, Ending::kComplete, UINT64_MAX, int64_t(firstOnly.size()));
  shortLength.Body = firstOnly + "<p>never read</p>";
  CannedResponse loop = response(302, Ending::kComplete, UINT64_MAX, -1);
  loop.Headers = {{"Location", "/loop.html"}};
  server.Serve("/stall.html", response(200, Ending::kStall, 1000, -1));
  server.Serve("/reset.html", response(200, Ending::kReset, 1000, -1));
  server.Serve("/long.html", response(200, Ending::kClose, UINT64_MAX, int64_t(body.size()) + 5000));
  server.Serve("/short.html", shortLength);
  server.Serve("/loop.html", loop);
  server.Serve("/error500.html", response(500, Ending::kComplete, UINT64_MAX, -1));
  server.Serve("/empty.html", response(200, Ending::kComplete, 0, 0));

  const struct {
    const char* path;
    int exitCode;
    std::string out;  // the converted page, for a run that succeeds
  } cases[] = {
      {"/stall.html", kExitFailed, ""},
      {"/reset.html", kExitFailed, ""},
      {"/long.html", kExitFailed, ""},      // Content-Length beyond the body, then closed
      {"/short.html", kExitDone, "first\n"},  // Content-Length short of the body
      {"/loop.html", kExitFailed, ""},
      {"/error500.html", kExitDone, words + "\n"},
      {"/missing.html", kExitDone, "no such page\n"},  // 404 with a body
      {"/empty.html", kExitFailed, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult r = QuilletWith({server.Url(c.path)}, DownloadOptions());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    EXPECT_EQ(r.ExitCode, c.exitCode) << Describe(r);
    if (c.exitCode == kExitDone) {
      EXPECT_TRUE(r.Out == c.out) << r.Out.substr(0, 100);
    } else {
      EXPECT_NE(r.Err.find(kCannotLoad), std::string::npos) << r.Err;
      EXPECT_NE(r.Err.find(server.Url(c.path)), std::string::npos) << r.Err;
    }
    EXPECT_FALSE(fs::exists(SettingsDir() + "/" + kDownloadFile)) << "the download file was left behind";
  }
}

// The download file fills the disk: the job fails with the system's reason, and the partial
// download file is removed.
TEST_F(FaultTest, FullDiskDuringADownloadRemovesTheDownloadFile) {
  HttpTestServer server;
  CannedResponse large;
  large.GeneratedBodyBytes = 1 << 20;
  server.Serve("/large.html", large);
  ProcessOptions options = DownloadOptions();
  options.FileSizeLimit = 64 * 1024;
  const ProcessResult r = QuilletWith({server.Url("/large.html")}, options);
  EXPECT_EQ(r.ExitCode, kExitFailed) << Describe(r);
  EXPECT_NE(r.Err.find(kDownloadFile), std::string::npos) << r.Err;
}

// A body of a gigabyte goes to the download file as it arrives: the program's memory stays
// small however much has come. The server breaks the transfer off after half a gigabyte.
TEST_F(FaultTest, GigabyteDownloadStreamsToDiskInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr long kLimitKiB = 256 * 1024;  // the sanitizer's own shadow memory and quarantine
#else
  constexpr long kLimitKiB = 64 * 1024;
#endif
  HttpTestServer server;
  CannedResponse huge;
  huge.GeneratedBodyBytes = uint64_t(1) << 30;
  huge.End = CannedResponse::Ending::kReset;
  huge.SendOnly = uint64_t(512) << 20;
  server.Serve("/huge.html", huge);
  const std::string downloadFile = SettingsDir() + "/" + kDownloadFile;

  ChildProcess child(kProgram, {server.Url("/huge.html")}, DownloadOptions());
  long peakKiB = 0;
  uintmax_t largestFile = 0;
  for (long now; (now = PeakResidentKiB(child.Pid())) > 0;) {
    peakKiB = std::max(peakKiB, now);
    std::error_code ec;
    largestFile = std::max(largestFile, fs::file_size(downloadFile, ec) == uintmax_t(-1) ? 0 : fs::file_size(downloadFile, ec));
    std::this_thread::sleep_for(10ms);
  }
  const ProcessResult r = child.Wait();
  EXPECT_EQ(r.ExitCode, kExitFailed) << Describe(r);
  EXPECT_NE(r.Err.find(kCannotLoad), std::string::npos) << r.Err;
  EXPECT_GT(largestFile, uintmax_t(256) << 20) << "the transfer stopped early";
  EXPECT_LT(peakKiB, kLimitKiB) << "the body was held in memory";
}

// --- Single instance --------------------------------------------------------------------------

// Twenty programs start at once while the first to take the lock waits for a server that never
// finishes: that one runs, the others give up with 255. Once it is killed, a new one runs and
// downloads through the download file the killed one left.
TEST_F(FaultTest, TwentyInstancesAtOnceRunOneAtATime) {
  HttpTestServer server;
  CannedResponse stall;
  stall.Body = Html("never complete");
  stall.Stall = true;
  server.Serve("/stall.html", stall);
  ProcessOptions options = Options();
  options.TimeLimit = 12s;  // time for the nineteen to start and give up, then the holder is killed

  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int i = 0; i < 20; ++i) children.push_back(std::make_unique<ChildProcess>(kProgram, std::vector<std::string>{server.Url("/stall.html")}, options));
  // The others end on their own; the one holding the lock is killed when its time runs out.
  int gaveUp = 0, killed = 0;
  for (auto& child : children) {
    const ProcessResult r = child->Wait();
    if (r.ExitCode == kExitOtherInstance) ++gaveUp;
    else if (r.TimedOut && r.Signal == SIGKILL) ++killed;
    else ADD_FAILURE() << Describe(r);
  }
  EXPECT_EQ(gaveUp, 19);
  EXPECT_EQ(killed, 1);
  EXPECT_EQ(server.Requests().size(), 1u);

  server.Serve("/after.html", {200, "OK", {}, Html("after")});
  const ProcessResult next = Quillet({server.Url("/after.html")});
  EXPECT_EQ(next.ExitCode, kExitDone) << Describe(next);
  EXPECT_EQ(next.Out, "after\n");
}

}  // namespace
}  // namespace quillet
