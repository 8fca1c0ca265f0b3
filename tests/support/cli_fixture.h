// The real program run as a child process, for the end-to-end suites: its path, exit
// statuses and messages, page and settings-file makers, and a fixture that gives every test
// its own settings, runtime and work folders (so tests can run in parallel) and checks that
// every run ends with one of the program's statuses and leaves the main settings file alone.
#pragma once

#include <iconv.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/process_runner.h"
#include "tests/support/temp_dir.h"

namespace quillet::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;

inline const std::string kProgram = QUILLET_BINARY_DIR "/quillet";

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitNotReady = 2;
constexpr int kExitOtherInstance = 255;

inline const std::string kCannotLoad = "入力HTML文書を取得できません";
inline const std::string kSaveFailed = "出力ファイルの保存に失敗しました";
inline const std::string kNeedInput = "入力HTML文書を指定してください";
inline const std::string kNeedFileName = "出力ファイル名を指定してください";
inline const std::string kNeedFolder = "出力場所を指定してください";
inline const std::string kDownloadFile = "$$~DOWLD.tmp";

// A sentence long enough for the character-set detector to recognise its encoding.
inline const std::string kSentence = "日本語の文章を正しく変換できるか確かめます。";

inline std::string Html(const std::string& body, const std::string& head = "<title>Page</title>") {
  return "<html><head>" + head + "</head><body>" + body + "</body></html>\r\n";
}

// Text in another encoding, through the C library's converter (independent of the program's).
inline std::string Encode(const std::string& utf8, const char* charset) {
  iconv_t cd = ::iconv_open(charset, "UTF-8");
  if (cd == iconv_t(-1)) throw std::runtime_error(std::string("no converter for ") + charset);
  std::string in = utf8, out(utf8.size() * 4 + 16, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  const size_t converted = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  const size_t flushed = ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  ::iconv_close(cd);
  if (converted == size_t(-1) || flushed == size_t(-1)) throw std::runtime_error("cannot encode the text");
  out.resize(out.size() - outLeft);
  return out;
}

// A settings file as the program writes them: UTF-8 with a byte-order mark, CR LF line ends.
inline std::string Settings(std::initializer_list<std::string> lines) {
  std::string text = "\xEF\xBB\xBF";
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

inline std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

inline std::string Describe(const ProcessResult& r) {
  return "exit " + std::to_string(r.ExitCode) + ", signal " + std::to_string(r.Signal) +
         (r.TimedOut ? ", timed out" : "") + "\nstdout: " + r.Out + "\nstderr: " + r.Err;
}

class CliFixture : public ::testing::Test {
 protected:
  CliFixture()
      : config_(dir_.MakeDir("config")),
        runtime_(dir_.MakeDir("runtime")),
        home_(dir_.MakeDir("home")),
        work_(dir_.MakeDir("work")) {}

  // The program's own settings folder and its main settings file.
  std::string SettingsDir() const { return config_ + "/quillet"; }
  std::string MainSettingsFile() const { return SettingsDir() + "/quillet.INI"; }

  std::string Work(const std::string& relative) const { return work_ + "/" + relative; }
  std::string WriteWork(const std::string& relative, const std::string& bytes) const {
    return dir_.Write("work/" + relative, bytes);
  }
  std::string ReadWork(const std::string& relative) const { return dir_.Read("work/" + relative); }
  bool WorkHas(const std::string& relative) const { return dir_.Exists("work/" + relative); }

  ProcessOptions Options() const {
    ProcessOptions options;
    options.WorkDir = work_;
    // A sanitizer report must not pass for the program's own failure status 1.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const char* ubsan = std::getenv("UBSAN_OPTIONS");
    const char* tsan = std::getenv("TSAN_OPTIONS");
    // Downloads go straight to the loopback server, never through a proxy of the environment.
    options.Environment = EnvironmentWith(
        {"XDG_CONFIG_HOME=" + config_, "XDG_RUNTIME_DIR=" + runtime_, "HOME=" + home_,
         "NO_PROXY=127.0.0.1,localhost,::1", "no_proxy=127.0.0.1,localhost,::1",
         "ASAN_OPTIONS="s + (asan ? asan : "") + ":exitcode=99",
         "UBSAN_OPTIONS="s + (ubsan ? ubsan : "") + ":exitcode=99",
         "TSAN_OPTIONS="s + (tsan ? tsan : "") + ":exitcode=99"},
        {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "DISPLAY",
         "WAYLAND_DISPLAY"});
    return options;
  }

  std::optional<std::string> MainSettingsBytes() const {
    if (!fs::exists(MainSettingsFile())) return std::nullopt;
    return ReadFile(MainSettingsFile());
  }

  // One run to its end, the only instance. Whatever the outcome, the program must end on its
  // own with one of its statuses, and an unattended run never writes the main settings file.
  ProcessResult Quillet(const std::vector<std::string>& args) { return QuilletWith(args, Options()); }
  ProcessResult QuilletWith(const std::vector<std::string>& args, const ProcessOptions& options) {
    const std::optional<std::string> before = MainSettingsBytes();
    ProcessResult result = RunProcess(kProgram, args, options);
    EXPECT_FALSE(result.TimedOut) << Describe(result);
    EXPECT_EQ(result.Signal, 0) << Describe(result);
    EXPECT_TRUE(result.ExitCode == kExitDone || result.ExitCode == kExitFailed || result.ExitCode == kExitNotReady)
        << Describe(result);
    EXPECT_EQ(MainSettingsBytes(), before) << "the run changed the main settings file";
    return result;
  }

  TempDir dir_{"cli"};
  std::string config_, runtime_, home_, work_;
};

}  // namespace quillet::testing
