// The program as a shell user meets it: --help and --version, a document piped to "-", and
// the progress line on a terminal. Each test has its own settings, runtime and work folders.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/version.h"
#include "tests/support/process_runner.h"
#include "tests/support/temp_dir.h"

namespace quillet {
namespace {

using namespace std::string_literals;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::TempDir;

const std::string kProgram = QUILLET_BINARY_DIR "/quillet";
const std::string kCannotLoad = "入力HTML文書を取得できません";

// "日本語のページです。" in Shift_JIS, with no META: the detector has to find it.
const std::string kShiftJisPage =
    "<html><head><title>t</title></head><body><p>\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x79\x81\x5B"
    "\x83\x57\x82\xC5\x82\xB7\x81\x42</p><a href=\"other.html\">x</a></body></html>\r\n";

// A settings file as the program writes them: UTF-8 with a byte-order mark, CR LF line ends.
std::string Settings(const std::vector<std::string>& lines) {
  std::string text = "\xEF\xBB\xBF";
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Describe(const ProcessResult& r) {
  return "exit " + std::to_string(r.ExitCode) + ", signal " + std::to_string(r.Signal) + "\nstdout: " + r.Out +
         "\nstderr: " + r.Err;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class CliExtrasTest : public ::testing::Test {
 protected:
  CliExtrasTest() : config_(dir_.MakeDir("config")), runtime_(dir_.MakeDir("runtime")), work_(dir_.MakeDir("work")) {}

  std::string Work(const std::string& name) const { return work_ + "/" + name; }
  std::string WriteWork(const std::string& name, const std::string& bytes) const {
    return dir_.Write("work/" + name, bytes);
  }

  ProcessOptions Options() const {
    ProcessOptions options;
    options.WorkDir = work_;
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.Environment = testing::EnvironmentWith(
        {"XDG_CONFIG_HOME=" + config_, "XDG_RUNTIME_DIR=" + runtime_, "HOME=" + dir_.MakeDir("home"),
         "ASAN_OPTIONS="s + (asan ? asan : "") + ":exitcode=99"});
    return options;
  }

  ProcessResult Run(const std::vector<std::string>& args, ProcessOptions options) {
    return testing::RunProcess(kProgram, args, options);
  }
  ProcessResult Run(const std::vector<std::string>& args) { return Run(args, Options()); }
  ProcessResult Piped(const std::vector<std::string>& args, const std::string& input) {
    ProcessOptions options = Options();
    options.Input = input;
    return Run(args, options);
  }
  ProcessResult OnTerminal(const std::vector<std::string>& args) {
    ProcessOptions options = Options();
    options.Terminal = true;
    options.TerminalColumns = 250;
    return Run(args, options);
  }

  TempDir dir_{"cli-extras"};
  std::string config_, runtime_, work_;
};

TEST_F(CliExtrasTest, HelpAndVersionAnswerWhileAnotherInstanceRuns) {
  // Another instance holds the lock: an ordinary run gives up with 255, these two do not.
  const int lock = ::open((runtime_ + "/Quillet_is_running.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(Run({WriteWork("a.html", "a")}).ExitCode, 255);

  ProcessResult r = Run({"--version"});
  EXPECT_EQ(r.ExitCode, 0) << Describe(r);
  EXPECT_EQ(r.Out, "quillet "s + kVersionText + "\n");
  EXPECT_EQ(r.Err, "");

  r = Run({"--help"});
  EXPECT_EQ(r.ExitCode, 0) << Describe(r);
  EXPECT_TRUE(r.Out.starts_with("使い方: quillet")) << r.Out;
  EXPECT_TRUE(Has(r.Out, config_ + "/quillet/quillet.INI")) << "the settings file in use is named";
  EXPECT_EQ(r.Err, "");
  ::close(lock);
}

TEST_F(CliExtrasTest, StandardInputConvertsLikeAFileButHasNoPath) {
  WriteWork("other.html", "<p>other</p>");
  const std::string ini = WriteWork(
      "links.ini", Settings({"[Option]", "InsertHead=1", "HeadText=[$FNAME]", "[Convert]", "InsertLink=1", "OnlyExLink=0"}));

  const ProcessResult fromFile = Run({"-I" + ini, WriteWork("page.html", kShiftJisPage)});
  EXPECT_EQ(fromFile.ExitCode, 0) << Describe(fromFile);
  EXPECT_TRUE(fromFile.Out.starts_with("[page.html]\n")) << fromFile.Out;
  EXPECT_TRUE(Has(fromFile.Out, "（file://" + Work("other.html") + "）")) << fromFile.Out;

  // The same bytes piped: detected as Shift_JIS, no file name, the link left as written.
  const ProcessResult piped = Piped({"-I" + ini, "-"}, kShiftJisPage);
  EXPECT_EQ(piped.ExitCode, 0) << Describe(piped);
  EXPECT_TRUE(piped.Out.starts_with("[]\n")) << piped.Out;
  EXPECT_TRUE(Has(piped.Out, "日本語のページです。")) << piped.Out;
  EXPECT_TRUE(Has(piped.Out, "（other.html）")) << piped.Out;
  EXPECT_EQ(piped.Err, "");
}

TEST_F(CliExtrasTest, StandardInputGoesWhereTheSettingsSay) {
  // A name alone writes into the current folder, the folder of standard input.
  ProcessResult r = Piped({"-Oout.md", "-"}, "abc");
  EXPECT_EQ(r.ExitCode, 0) << Describe(r);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(dir_.Read("work/out.md"), "abc\r\n");

  // Beside files: the list holds "-" once, however often it is named.
  r = Piped({"-I" + WriteWork("join.ini", Settings({"[Option]", "JoinText=1"})), WriteWork("a.html", "a"), "-", "-"},
            "piped");
  EXPECT_EQ(r.ExitCode, 0) << Describe(r);
  EXPECT_EQ(r.Out, "a\npiped\n");
}

TEST_F(CliExtrasTest, EmptyOrTerminalStandardInputIsRefused) {
  ProcessResult r = Piped({"-"}, "");
  EXPECT_EQ(r.ExitCode, 1) << Describe(r);
  EXPECT_TRUE(Has(r.Err, kCannotLoad + "\n-")) << r.Err;

  r = OnTerminal({"-"});
  EXPECT_EQ(r.ExitCode, 2) << Describe(r);
  EXPECT_TRUE(Has(r.Err, "標準入力が端末です")) << r.Err;
  EXPECT_EQ(r.Out, "");
}

TEST_F(CliExtrasTest, DeletingTheSourcesNeverTouchesAFileNamedHyphen) {
  WriteWork("-", "keep me");
  const std::string a = WriteWork("a.html", "a");
  for (const char* trash : {"0", "1"}) {
    SCOPED_TRACE(std::string("UseTrashCan=") + trash);
    const std::string ini =
        WriteWork("kill.ini", Settings({"[Option]", "KillHtml=1", "UseTrashCan="s + trash, "JoinText=1"}));
    const ProcessResult r = Piped({"-I" + ini, "-"}, "piped");
    EXPECT_EQ(r.ExitCode, 0) << Describe(r);
    EXPECT_EQ(r.Out, "piped\n");
    EXPECT_EQ(dir_.Read("work/-"), "keep me");
  }
  // A file beside it is deleted as asked.
  const ProcessResult r = Piped({"-I" + Work("kill.ini"), a, "-"}, "piped");
  EXPECT_EQ(r.ExitCode, 0) << Describe(r);
  EXPECT_FALSE(dir_.Exists("work/a.html"));
  EXPECT_EQ(dir_.Read("work/-"), "keep me");
}

TEST_F(CliExtrasTest, ProgressShowsOnATerminalOnly) {
  const std::string a = WriteWork("a.html", "first");
  const std::string b = WriteWork("b.html", "second");

  ProcessResult r = OnTerminal({a, b});
  EXPECT_EQ(r.ExitCode, 0) << Describe(r);
  EXPECT_EQ(r.Out, "second\n");
  EXPECT_TRUE(Has(r.Err, "\r(1/2) 変換中... " + a)) << r.Err;
  EXPECT_TRUE(Has(r.Err, "\r(2/2) 変換中... " + b)) << r.Err;
  // Blanked at the end: blanks over the line, and back to its start.
  EXPECT_TRUE(r.Err.ends_with("     \r")) << r.Err;

  r = OnTerminal({a});
  EXPECT_EQ(r.Err, "") << "one local document needs no progress";

  r = Run({a, b});
  EXPECT_EQ(r.Err, "") << "standard error is not a terminal";
}

TEST_F(CliExtrasTest, ProgressMakesWayForAMessage) {
  const std::string a = WriteWork("a.html", "first");
  const ProcessResult r = OnTerminal({a, Work("missing.html")});
  EXPECT_EQ(r.ExitCode, 1) << Describe(r);
  // The progress line is blanked before the message is written on its own line.
  const size_t message = r.Err.find("警告: " + kCannotLoad);
  ASSERT_NE(message, std::string::npos) << r.Err;
  EXPECT_EQ(r.Err[message - 1], '\r') << r.Err;
  EXPECT_EQ(r.Err[message - 2], ' ') << r.Err;
}

}  // namespace
}  // namespace quillet
