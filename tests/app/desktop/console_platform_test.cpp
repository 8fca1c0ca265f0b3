#include "app/desktop/console_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "job/output_writer.h"
#include "tests/support/temp_dir.h"
#include "util/utf.h"
#include "tests/support/scoped_env.h"

namespace quillet {
namespace {

using quillet::testing::ScopedEnv;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Started programs are detached: their traces appear some time after the call returns.
std::optional<std::string> WaitForFile(const std::string& path) {
  for (auto waited = 0ms; waited < 20s; waited += 10ms) {
    if (fs::exists(path)) return testing::ReadFile(path);
    std::this_thread::sleep_for(10ms);
  }
  return std::nullopt;
}

// No started program, nor anything in between, is left for this process to reap.
bool NoChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

// A program that records "<argument count>|<its standard output>|<first argument>" in
// `record` (written whole at once). It runs with whatever $PATH the test set: every command
// it uses is named with its full path.
std::string WriteRecorder(const testing::TempDir& dir, const std::string& name, const std::string& record) {
  const std::string path = dir.Write(
      name, "#!/bin/sh\nprintf '%s|%s|%s' \"$#\" \"$(/bin/readlink /proc/$$/fd/1)\" \"$1\" > '" + record +
                ".part'\n/bin/mv '" + record + ".part' '" + record + "'\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

class ConsolePlatformTest : public ::testing::Test {
 protected:
  testing::TempDir dir_{"console-platform"};
  ConsolePlatform platform_;
};

// What the console platform writes to standard output during `call`.
template <class Call>
std::string StreamOf(Call call) {
  std::FILE* out = std::tmpfile();
  if (!out) return "no temporary file";
  ConsolePlatform platform(out, stderr, stdin);
  call(platform);
  std::rewind(out);
  std::string bytes;
  char block[4096];
  for (size_t got; (got = std::fread(block, 1, sizeof block, out)) > 0;) bytes.append(block, got);
  std::fclose(out);
  return bytes;
}

// The clipboard of the unattended run is standard output, in UTF-8 with LF line ends. A large
// text goes out a block at a time: no pair of surrogates or CR LF may be split between blocks.
TEST(ConsoleClipboard, LargeTextGoesOutAsUtf8WithLineFeeds) {
  struct Piece {
    Text text;
    Text onStream;
  };
  const Piece pieces[] = {
      {u"日本語\r\n", u"日本語\n"}, {u"cr\r", u"cr\n"}, {u"\r\r\n", u"\n\n"},
      {Text(16383, u'x') + u"\U0001F600", Text(16383, u'x') + u"\U0001F600"}, {u"lf\n", u"lf\n"},
      {Text(16384, u'y') + u"\r\n", Text(16384, u'y') + u"\n"},
      {Text(1, 0xDC00) + u"lone", Text(1, 0xDC00) + u"lone"},
  };
  Text text, onStream;
  for (int round = 0; text.size() < 300000; ++round) {
    const Piece& piece = pieces[round % std::size(pieces)];
    text += piece.text;
    onStream += piece.onStream;
  }
  EXPECT_TRUE(StreamOf([&](Platform& platform) { platform.SetClipboardText(text); }) == ToUtf8(onStream));

  // The job hands over its lines, which go out one at a time: the bytes of their joined text.
  StringList lines;
  for (int round = 0; lines.size() < 100; ++round) {
    const Piece& piece = pieces[round % std::size(pieces)];
    lines.push_back(piece.text.substr(0, piece.text.size() - round % 2));
  }
  EXPECT_TRUE(StreamOf([&](Platform& platform) { platform.SetClipboardLines(lines); }) ==
              StreamOf([&](Platform& platform) { platform.SetClipboardText(ClipboardText(lines)); }));
}

TEST_F(ConsolePlatformTest, OpenInApplicationPassesThePathAsOneArgument) {
  const std::string record = dir_.PathOf("record");
  const Text application = FromUtf8(WriteRecorder(dir_, "bin/recorder", record));
  struct Case {
    const char* path;
    const char* received;
  };
  const Case cases[] = {
      {"/out/plain.txt", "/out/plain.txt"},
      {"/out dir/with spaces.txt", "/out dir/with spaces.txt"},
      {"/out/\"quoted\" 'single' $(touch /tmp/x) `id`;rm -rf x && y|z.txt",
       "/out/\"quoted\" 'single' $(touch /tmp/x) `id`;rm -rf x && y|z.txt"},
      {"/出力/日本語 名前.txt", "/出力/日本語 名前.txt"},
      {"relative/name.txt", "relative/name.txt"},
      // A name made from a document title must not become an option of the application.
      {"-n.txt", "./-n.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    fs::remove(record);
    ASSERT_TRUE(platform_.OpenInApplication(application, FromUtf8(c.path)));
    EXPECT_TRUE(NoChildLeft());
    EXPECT_EQ(WaitForFile(record), std::string("1|/dev/null|") + c.received);
  }
}

TEST_F(ConsolePlatformTest, OpenInApplicationIsFalseWhenNothingCanBeStarted) {
  ScopedEnv path("PATH", dir_.MakeDir("bin"));
  const std::string notExecutable = dir_.Write("bin/not-executable", "#!/bin/sh\n");
  ::chmod(notExecutable.c_str(), 0644);
  const Text cases[] = {
      u"",
      u"quillet-no-such-program",
      u"not-executable",
      FromUtf8(notExecutable),
      FromUtf8(dir_.Path()),
      FromUtf8(dir_.PathOf("missing/program")),
      Text(u"/bin/true\0x", 11),
  };
  for (const Text& application : cases) {
    SCOPED_TRACE(ToUtf8(application));
    EXPECT_FALSE(platform_.OpenInApplication(application, u"/tmp/out.txt"));
  }
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(ConsolePlatformTest, PlaySoundUsesTheFirstPlayerInPath) {
  // No pw-play here: paplay comes before aplay.
  ScopedEnv path("PATH", dir_.MakeDir("empty") + "::" + dir_.MakeDir("bin"));
  WriteRecorder(dir_, "bin/paplay", dir_.PathOf("paplay.record"));
  WriteRecorder(dir_, "bin/aplay", dir_.PathOf("aplay.record"));

  platform_.PlaySound(u"/sounds/終了 音.wav");
  EXPECT_EQ(WaitForFile(dir_.PathOf("paplay.record")), "1|/dev/null|/sounds/終了 音.wav");
  EXPECT_FALSE(dir_.Exists("aplay.record"));
  EXPECT_TRUE(NoChildLeft());
}

// --- Trash ---------------------------------------------------------------------------------

class TrashTest : public ConsolePlatformTest {
 protected:
  std::string Trash(const std::string& relative) const { return dir_.PathOf("data/Trash/" + relative); }

  const std::string dataHome_ = dir_.PathOf("data");
  ScopedEnv env_{"XDG_DATA_HOME", dataHome_};
};

constexpr char kDeletionDatePattern[] = "DeletionDate=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}";

TEST_F(TrashTest, FilesMoveWithDescriptionsUnderDistinctNames) {
  const std::string first = dir_.Write("docs/a b;日本.html", "first");
  const std::string second = dir_.Write("more/a b;日本.html", "second");
  const std::string root = fs::canonical(dir_.Path()).string();

  platform_.MoveToTrash({FromUtf8(first), FromUtf8(second)});

  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
  EXPECT_EQ(testing::ReadFile(Trash("files/a b;日本.html")), "first");
  EXPECT_EQ(testing::ReadFile(Trash("files/a b;日本.html.2")), "second");
  const std::string info = testing::ReadFile(Trash("info/a b;日本.html.trashinfo"));
  EXPECT_THAT(info, ::testing::MatchesRegex(std::string("\\[Trash Info\\]\nPath=.*\n") + kDeletionDatePattern + "\n"));
  EXPECT_THAT(info, ::testing::HasSubstr("\nPath=" + root + "/docs/a%20b%3B%E6%97%A5%E6%9C%AC.html\n"));
  EXPECT_THAT(testing::ReadFile(Trash("info/a b;日本.html.2.trashinfo")),
              ::testing::HasSubstr("\nPath=" + root + "/more/a%20b%3B%E6%97%A5%E6%9C%AC.html\n"));

  struct stat folder {};
  ASSERT_EQ(::stat(Trash("").c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST_F(TrashTest, OrphanInTheTrashIsNeverReplaced) {
  // A trashed file whose description was lost still holds its name.
  dir_.Write("data/Trash/files/page.html", "older");
  dir_.MakeDir("data/Trash/info");
  const std::string page = dir_.Write("docs/page.html", "newer");

  platform_.MoveToTrash({FromUtf8(page)});

  EXPECT_EQ(testing::ReadFile(Trash("files/page.html")), "older");
  EXPECT_EQ(testing::ReadFile(Trash("files/page.html.2")), "newer");
  EXPECT_FALSE(fs::exists(Trash("info/page.html.trashinfo")));
  EXPECT_TRUE(fs::exists(Trash("info/page.html.2.trashinfo")));
}

TEST_F(TrashTest, WhatCannotBeMovedStaysWithoutDescription) {
  const std::string kept = dir_.Write("docs/kept.html", "kept");
  dir_.MakeDir("data/Trash/files");
  dir_.MakeDir("data/Trash/info");
  // A missing file, and the folder that holds the trash itself (it cannot move into itself).
  platform_.MoveToTrash({FromUtf8(dir_.PathOf("docs/missing.html")), FromUtf8(dataHome_), FromUtf8(kept) + u'\0'});

  EXPECT_EQ(testing::ReadFile(kept), "kept");
  EXPECT_TRUE(fs::is_directory(dataHome_));
  EXPECT_TRUE(fs::is_empty(Trash("files")));
  EXPECT_TRUE(fs::is_empty(Trash("info")));
}

TEST_F(TrashTest, FileOnAnotherFileSystemGoesToTheTrashOfItsMount) {
  // /dev/shm is a file system of its own on most machines; the test needs one.
  struct stat shm {}, dev {}, temp {};
  if (::stat("/dev/shm", &shm) != 0 || ::stat("/dev", &dev) != 0 || ::stat(dir_.Path().c_str(), &temp) != 0 ||
      shm.st_dev == dev.st_dev || shm.st_dev == temp.st_dev || ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no writable /dev/shm mount apart from the temporary folder";
  const std::string trash = "/dev/shm/.Trash-" + std::to_string(::getuid());
  const bool trashExisted = fs::exists(trash);
  char pattern[] = "/dev/shm/quillet-trash-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  const std::string name = fs::path(folder).filename().string() + ".html";
  const std::string file = folder + "/" + name;
  testing::WriteFile(file, "elsewhere");

  platform_.MoveToTrash({FromUtf8(file)});

  const std::string info = trash + "/info/" + name + ".trashinfo";
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(testing::ReadFile(trash + "/files/" + name), "elsewhere");
  const std::string relative = file.substr(std::string("/dev/shm/").size());
  EXPECT_THAT(testing::ReadFile(info), ::testing::HasSubstr("\nPath=" + relative + "\n"));
  EXPECT_TRUE(fs::is_empty(Trash("info"))) << "the home trash's description is taken back";

  std::error_code ignored;
  fs::remove(trash + "/files/" + name, ignored);
  fs::remove(info, ignored);
  fs::remove(folder, ignored);
  if (!trashExisted) fs::remove_all(trash, ignored);
}

}  // namespace
}  // namespace quillet
