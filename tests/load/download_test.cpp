/*
 * Loads documents over HTTP from a local test server and checks both the text that comes back and
 * what is left on disk. A test registers canned answers, calls LoadDocument with the server's
 * address, then reads the results from the shared Converter, from the requests the server recorded
 * and from the program folder. The download options are one object reached through
 * LoaderDownloadOptions(), so the fixture saves them before a test changes them and puts them back
 * afterwards. The last test needs no server: it checks by a table which addresses count as
 * loopback.
 */
#include "load/download.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/converter.h"
#include "load/loader.h"
#include "tests/support/http_test_server.h"
#include "util/datetime.h"
#include "util/utf.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using testing::CannedResponse;

// Joining with a bare line feed lets a table state a document of several lines as one string,
// whatever line ends the server sent.
std::string Join(const StringList& lines) { return ToUtf8(JoinLines(lines, u"\n")); }

// A program folder for the temporary file, a server on 127.0.0.1 and a stall time-out
// short enough for a test.
class DownloadTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the six X characters inside the string itself, so root_ is taken from the
  // pattern only after the call. The options are copied before the time-out is shortened, since
  // TearDown writes that copy back.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quillet-download-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    cv_.AppDir = FromUtf8(root_.string());
    savedOptions_ = LoaderDownloadOptions();
    LoaderDownloadOptions().StallTimeoutSeconds = 1;
  }
  void TearDown() override {
    LoaderDownloadOptions() = savedOptions_;
    fs::remove_all(root_);
  }

  Text Url(const std::string& path) { return FromUtf8(server_.Url(path)); }
  // symlink_status looks at the link itself, so even a link whose target is missing counts as a
  // file left behind.
  bool TempFileExists() { return fs::exists(fs::symlink_status(root_ / "$$~DOWLD.tmp")); }

  fs::path root_;
  Converter cv_;
  // gtest builds a new fixture for each test, so the recorded requests start empty and can be
  // counted exactly.
  testing::HttpTestServer server_;
  DownloadOptions savedOptions_;
};

// "日本語の文章" in Shift_JIS, and "ｱｲｳ" in EUC-JP (which the detector alone would take
// for Shift_JIS, so only the META declaration decodes it right).
const std::string kSjisPage =
    "<html><body>\x93\xFA\x96{\x8C\xEA\x82\xCC\x95\xB6\x8F\xCD</body></html>";
const std::string kEucPage =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">"
    "</head>\n<body>\x8E\xB1\x8E\xB2\x8E\xB3</body></html>";

TEST_F(DownloadTest, PagesAreDownloadedDecodedAndTheTemporaryFileRemoved) {
  std::string big;
  // About 59 KB in 3000 lines, numbered from 0: the last line holds 2999, which shows that the
  // tail arrived and that no line was lost or split.
  for (int i = 0; i < 3000; ++i)
    big += "<p>\x93\xFA\x96{\x8C\xEA " + std::to_string(i) + "</p>\r\n";
  // The braces hold the status, the reason phrase, extra headers, the body and whether the server
  // stalls after sending it.
  server_.Serve("/sjis.html", {200, "OK", {}, kSjisPage, false});
  server_.Serve("/euc.html", {200, "OK", {}, kEucPage, false});
  server_.Serve("/big.html", {200, "OK", {}, big, false});
  server_.Serve("/moved", {302, "Found", {{"Location", "/sjis.html"}}, "moved", false});

  struct Case {
    const char* Path;
    std::string Expected;
  };
  const Case cases[] = {
      {"/sjis.html", "<html><body>日本語の文章</body></html>"},
      {"/euc.html",
       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
       "charset=EUC-JP\"></head>\n<body>ｱｲｳ</body></html>"},
      {"/moved", "<html><body>日本語の文章</body></html>"},
      {"/no-such-page", "no such page"},  // the server's error page is the document
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    // The clock may move on during the load, so the recorded time may match the reading taken
    // before it or the one taken after.
    const Text before = FormatNow();
    ASSERT_TRUE(LoadDocument(cv_, Url(c.Path)));
    EXPECT_EQ(Join(cv_.SourceLines), c.Expected);
    // For /moved this is still the address that was asked for, not the /sjis.html it led to.
    EXPECT_EQ(cv_.SourceUrl, Url(c.Path));
    EXPECT_EQ(cv_.SourcePath, u"");
    EXPECT_TRUE(cv_.SourceTime == before || cv_.SourceTime == FormatNow());
    EXPECT_EQ(cv_.LastError, u"");
    EXPECT_FALSE(TempFileExists());
  }

  ASSERT_TRUE(LoadDocument(cv_, Url("/big.html")));
  ASSERT_EQ(cv_.SourceLines.size(), 3000u);
  EXPECT_EQ(ToUtf8(cv_.SourceLines[2999]), "<p>日本語 2999</p>");
}

TEST_F(DownloadTest, RequestCarriesAgentAndNoCacheHeaders) {
  server_.Serve("/page", {200, "OK", {}, "<p>x</p>", false});
  ASSERT_TRUE(LoadDocument(cv_, Url("/page")));
  const std::vector<testing::RecordedRequest> requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Method, "GET");
  // Header names are looked up in lower case; at() throws for a header that was not sent, which
  // fails the test.
  EXPECT_EQ(requests[0].Headers.at("user-agent"), "Quillet");
  EXPECT_EQ(requests[0].Headers.at("cache-control"), "no-cache");
  EXPECT_EQ(requests[0].Headers.at("pragma"), "no-cache");
}

TEST_F(DownloadTest, TypedAddressIsSentPercentEncodedUnlessItHoldsPercent) {
  const std::string port = std::to_string(server_.Port());
  // Neither path is registered, but the server's "no such page" answer has text, so both loads
  // succeed; only the recorded targets matter here.
  ASSERT_TRUE(LoadDocument(cv_, FromUtf8("http://127.0.0.1:" + port + "/a b/日本.html?q=x y")));
  ASSERT_TRUE(LoadDocument(cv_, FromUtf8("http://127.0.0.1:" + port + "/c%20d/e.html")));
  const std::vector<testing::RecordedRequest> requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Target, "/a%20b/%E6%97%A5%E6%9C%AC.html?q=x%20y");
  // Encoding this address again would turn %20 into %2520 and ask for another page.
  EXPECT_EQ(requests[1].Target, "/c%20d/e.html");
  EXPECT_EQ(ToUtf8(cv_.SourceUrl), "http://127.0.0.1:" + port + "/c%20d/e.html");
}

TEST_F(DownloadTest, AddressPartsAreRecorded) {
  const std::string root = "http://127.0.0.1:" + std::to_string(server_.Port());
  ASSERT_TRUE(LoadDocument(cv_, FromUtf8(root + "/dir/page.html?from=/x/y")));
  EXPECT_EQ(ToUtf8(cv_.SiteRoot), root);
  EXPECT_EQ(cv_.UrlScheme, u"http:");
  // The folder ends at the last slash before the query. Cutting at the last slash of the whole
  // address would give /dir/page.html?from=/x/ instead.
  EXPECT_EQ(ToUtf8(cv_.BaseUrl), root + "/dir/");
}

TEST_F(DownloadTest, FailedDownloadsGiveFalseWithTheReason) {
  server_.Serve("/empty", {200, "OK", {}, "", false});
  server_.Serve("/stall", {200, "OK", {}, std::string(4096, 'x'), true});
  server_.Serve("/to-file", {302, "Found", {{"Location", "file:///etc/hostname"}}, "", false});
  server_.Serve("/loop", {302, "Found", {{"Location", "/loop"}}, "", false});
  struct Case {
    Text Item;
    const char16_t* Error;
  };
  // An empty body also gives false, but without a message, because the transfer itself succeeded.
  // /stall sends 4096 bytes and then goes silent, so it ends through the one-second time-out and
  // its partial text must not be kept.
  const Case cases[] = {
      {Url("/empty"), u""},
      {Url("/stall"), u"指定URLを開けせん"},
      {Url("/to-file"), u"指定URLを開けせん"},
      {Url("/loop"), u"指定URLを開けせん"},
      {FromUtf8("http://127.0.0.1:" + std::to_string(testing::UnusedLoopbackPort()) + "/"), u"指定URLを開けせん"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Item));
    EXPECT_FALSE(LoadDocument(cv_, c.Item));
    EXPECT_TRUE(cv_.SourceLines.empty());
    EXPECT_EQ(cv_.LastError, c.Error);
    EXPECT_FALSE(TempFileExists());
  }
}

TEST_F(DownloadTest, TemporaryFileThatCannotBeCreatedThrowsAndDeletesNothing) {
  server_.Serve("/page", {200, "OK", {}, "<p>x</p>", false});
  // A folder under the temporary file's name makes creating the file fail. It must survive the
  // load, and is then removed to free the name for the link below.
  fs::create_directory(root_ / "$$~DOWLD.tmp");
  EXPECT_THROW(LoadDocument(cv_, Url("/page")), std::system_error);
  EXPECT_TRUE(fs::is_directory(root_ / "$$~DOWLD.tmp"));
  fs::remove(root_ / "$$~DOWLD.tmp");

  // A planted link must not redirect the download into another file.
  std::ofstream(root_ / "target.txt") << "keep";
  fs::create_symlink(root_ / "target.txt", root_ / "$$~DOWLD.tmp");
  EXPECT_THROW(LoadDocument(cv_, Url("/page")), std::system_error);
  EXPECT_TRUE(fs::is_symlink(root_ / "$$~DOWLD.tmp"));
  std::string kept;
  // Reads one word, which is enough: a download written through the link would have left <p>x</p>
  // here.
  std::ifstream(root_ / "target.txt") >> kept;
  EXPECT_EQ(kept, "keep");

  cv_.AppDir = FromUtf8((root_ / "no-such-folder").string());
  EXPECT_THROW(LoadDocument(cv_, Url("/page")), std::system_error);
}

TEST_F(DownloadTest, ExistingTemporaryFileIsReplaced) {
  // The old content has 44 characters and the new body 10, so a file that was overwritten without
  // being cut would show old text after the new.
  std::ofstream(root_ / "$$~DOWLD.tmp") << "old content that is longer than the new body";
  server_.Serve("/page", {200, "OK", {}, "<p>new</p>", false});
  ASSERT_TRUE(LoadDocument(cv_, Url("/page")));
  EXPECT_EQ(Join(cv_.SourceLines), "<p>new</p>");
  EXPECT_FALSE(TempFileExists());
}

// A window keeps itself painted through this call while a server keeps it waiting.
int waitingCalls = 0;
// Returning true lets the transfer go on waiting; StopAtOnce below returns false to end it.
bool CountWaiting() {
  ++waitingCalls;
  return true;
}

TEST_F(DownloadTest, AStalledTransferCallsTheWaitingHook) {
  CannedResponse stalled;
  stalled.Body = "<p>never complete</p>";
  stalled.Stall = true;
  server_.Serve("/stall.html", stalled);
  waitingCalls = 0;
  LoaderDownloadOptions().WhileWaiting = CountWaiting;
  EXPECT_FALSE(LoadDocument(cv_, Url("/stall.html")));
  // How often the hook runs depends on timing, so only a first call is required. The load still
  // fails, since the hook does not lift the stall time-out.
  EXPECT_GE(waitingCalls, 1);
  LoaderDownloadOptions().WhileWaiting = nullptr;
}

// The user stops a transfer that waits for a silent server: it ends as stopped (not as a
// stall), and the loader leaves no temporary file.
bool StopAtOnce() { return false; }

TEST_F(DownloadTest, TheWaitingHookStopsATransferAtOnce) {
  CannedResponse stalled;
  stalled.Body = "<p>never complete</p>";
  stalled.Stall = true;
  server_.Serve("/stall.html", stalled);
  LoaderDownloadOptions().WhileWaiting = StopAtOnce;
  // Called directly because LoadDocument only answers false, which would not tell a stop from a
  // stall. The body goes to a different name, so the later check for the temporary file concerns
  // the loader's own file alone.
  EXPECT_EQ(DownloadToFile(server_.Url("/stall.html"), (root_ / "body").string(), LoaderDownloadOptions()),
            DownloadStatus::kStopped);
  EXPECT_FALSE(LoadDocument(cv_, Url("/stall.html")));
  EXPECT_FALSE(TempFileExists());
  LoaderDownloadOptions().WhileWaiting = nullptr;
}

TEST(IsLoopbackUrl, RecognisesLoopbackHostsOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"http://127.0.0.1/", true},
      {"http://127.1.2.3:8080/x", true},
      {"https://localhost/", true},
      {"http://LocalHost:81", true},
      {"http://[::1]:8080/", true},
      {"http://user:pw@127.0.0.1/", true},
      {"http://127.0.0.1.example.com/", false},
      {"http://128.0.0.1/", false},
      {"http://example.com/127.0.0.1", false},
      {"http://localhost@example.com/", false},
      {"http://[::2]/", false},
      {"http://", false},
  };
  for (const auto& [url, loopback] : cases) EXPECT_EQ(IsLoopbackUrl(url), loopback) << url;
}

}  // namespace
}  // namespace quillet
