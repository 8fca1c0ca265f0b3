/*
 * Tests reading and writing whole text files as lists of lines. Reading refuses anything but a
 * regular file within the size limit, picks one encoding for the entire file and splits it at LF,
 * CR or CR LF. Writing produces UTF-8 with a mark, and the old file must survive intact whenever
 * the write fails. The tests therefore check the folder's entry count as well as the contents,
 * which shows up temporary files left behind.
 */
#include "app/settings/text_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "codec/codepage.h"
#include "util/utf.h"
#include "tests/support/bytes.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_dir.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using quillet::testing::Bytes;

class TextFile : public ::testing::Test {
 protected:

  Text PathOf(const std::string& name) const { return FromUtf8((root_ / name).string()); }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(root_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Only the files the test made itself: no temporary file may be left behind.
  size_t EntryCount() const { return static_cast<size_t>(std::distance(fs::directory_iterator(root_), {})); }

  testing::TempDir dir_{"text-file"};  // removed with its content, rights given back first
  fs::path root_{dir_.Path()};
};

TEST_F(TextFile, DecodesByByteOrderMarkThenUtf8ThenShiftJis) {
  struct Case {
    const char* what;
    std::string bytes;
    StringList lines;
  };
  // Some literals are split after the mark because a hexadecimal escape takes in every hex digit
  // that follows: the "a" would become part of \xBF. 日 is U+65E5, hence E5 65 in little-endian and
  // 65 E5 in big-endian order. A final line break adds no empty line.
  const Case cases[] = {
      {"UTF-8 mark", "\xEF\xBB\xBF" "a=\xE6\x97\xA5\r\nb", {u"a=日", u"b"}},
      {"UTF-16LE mark", Bytes("\xFF\xFE" "a\0=\0\xE5\x65\n\0"), {u"a=日"}},
      {"UTF-16BE mark", Bytes("\xFE\xFF\0a\0=\x65\xE5\0\r\0x"), {u"a=日", u"x"}},
      {"UTF-8 without mark", "x=\xE6\x97\xA5\xE6\x9C\xAC\ry", {u"x=日本", u"y"}},
      {"Shift_JIS without mark", "x=\x93\xFA\x96\x7B\r\n", {u"x=日本"}},
      {"ASCII", "a\n\nb\n", {u"a", u"", u"b"}},
      {"empty", "", {}},
      {"only a mark", "\xEF\xBB\xBF", {}},
  };
  for (const Case& c : cases) {
    Put("in.txt", c.bytes);
    const std::optional<StringList> lines = ReadTextLines(PathOf("in.txt"));
    // An empty file is a success with no lines, distinct from the missing result that a refused
    // file gives.
    ASSERT_TRUE(lines) << c.what;
    EXPECT_EQ(*lines, c.lines) << c.what;
  }
}

TEST_F(TextFile, StrictUtf8TestSendsMalformedSequencesToShiftJis) {
  // Overlong form, encoded surrogate, cut-off sequence, and a valid start (U+3042) that
  // goes on with Shift_JIS: the whole file decides, so none of them is read as UTF-8.
  for (const std::string bytes : {"\xC0\xAF", "\xED\xA0\x80", "a\xE6\x97", "\xE3\x81\x82\x93\xFA"}) {
    EXPECT_EQ(DecodeTextFile(bytes), DecodeBytes(bytes, 932)) << bytes;
  }
  // A well-formed four-byte sequence passes the strict test and becomes a surrogate pair, as Text
  // holds UTF-16 units.
  EXPECT_EQ(DecodeTextFile("\xF0\x9F\x98\x80"), u"\U0001F600");
}

TEST_F(TextFile, RefusesWhatIsNotASmallRegularFile) {
  EXPECT_FALSE(ReadTextLines(PathOf("missing.txt")));
  EXPECT_FALSE(ReadTextLines(u""));
  fs::create_directory(root_ / "folder");
  EXPECT_FALSE(ReadTextLines(PathOf("folder")));
  // A named pipe without a writer would block a plain open for ever.
  ASSERT_EQ(::mkfifo((root_ / "pipe").c_str(), 0600), 0);
  EXPECT_FALSE(ReadTextLines(PathOf("pipe")));

  Put("limit.txt", "");
  // The limit itself is still allowed. The file grows with zero bytes, which contain no line
  // break, so it reads as a single line.
  fs::resize_file(root_ / "limit.txt", kMaxTextFileBytes);
  const std::optional<StringList> atLimit = ReadTextLines(PathOf("limit.txt"));
  ASSERT_TRUE(atLimit);
  EXPECT_EQ(atLimit->size(), 1u);
  fs::resize_file(root_ / "limit.txt", kMaxTextFileBytes + 1);
  EXPECT_FALSE(ReadTextLines(PathOf("limit.txt")));
}

TEST_F(TextFile, WritesUtf8WithMarkAndCrLfAfterEveryLine) {
  ASSERT_TRUE(WriteTextLines(PathOf("out.txt"), {u"http://a/", u"", u"日本.html"}));
  EXPECT_EQ(Get("out.txt"), "\xEF\xBB\xBF" "http://a/\r\n\r\n\xE6\x97\xA5\xE6\x9C\xAC.html\r\n");
  ASSERT_TRUE(WriteTextLines(PathOf("out.txt"), {}));
  EXPECT_EQ(Get("out.txt"), "\xEF\xBB\xBF");
  // Two writes to the same name leave one entry: the second replaced the file.
  EXPECT_EQ(EntryCount(), 1u);

  // Quotes, brackets and blanks have no meaning at this level and must come back unchanged;
  // dropping quotes is left to IniStore.
  const StringList lines = {u"a=\"x\"", u"[セクション]", u"\t b "};
  ASSERT_TRUE(WriteTextLines(PathOf("round.txt"), lines));
  EXPECT_EQ(ReadTextLines(PathOf("round.txt")), lines);
}

TEST_F(TextFile, ReplacingKeepsPermissionsAndSymbolicLinks) {
  Put("real.ini", "old");
  fs::permissions(root_ / "real.ini", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(root_ / "real.ini", root_ / "link.ini");

  // Writing through the link must replace real.ini and not the link itself, or the settings would
  // split into two files. The new file also has to keep the owner-only rights set above.
  ASSERT_TRUE(WriteTextLines(PathOf("link.ini"), {u"new"}));
  EXPECT_TRUE(fs::is_symlink(root_ / "link.ini"));
  EXPECT_EQ(Get("real.ini"), "\xEF\xBB\xBFnew\r\n");
  EXPECT_EQ(fs::status(root_ / "real.ini").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(EntryCount(), 2u);
}

TEST_F(TextFile, FailedWriteReportsAndLeavesNothingBehind) {
  std::error_code error;
  EXPECT_FALSE(WriteTextLines(PathOf("no-folder/out.txt"), {u"a"}, &error));
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(WriteTextLines(u"", {u"a"}));

  // A folder in the target's place cannot be replaced by a file.
  fs::create_directory(root_ / "taken");
  EXPECT_FALSE(WriteTextLines(PathOf("taken"), {u"a"}, &error));
  EXPECT_TRUE(error);
  EXPECT_TRUE(fs::is_directory(root_ / "taken"));
  // Just the folder made above: neither failed write left a file here.
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(TextFile, WriteFailingHalfWayKeepsTheOldFile) {
  Put("list.txt", "old contents");
  // A file-size limit makes write() fail part of the way through, even for root.
  const sighandler_t previous = ::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered, so it can be raised again afterwards. The text needs 3 bytes
  // for the mark plus 1000 lines of 29 + 2 bytes, 31003 in all, far past 4096.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only after the limit and signal handling are restored, so that
  // a failure report or a later test is not hit by them.
  const bool written = WriteTextLines(PathOf("list.txt"), StringList(1000, u"/some/long/path/document.html"));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);

  EXPECT_FALSE(written);
  EXPECT_EQ(Get("list.txt"), "old contents");
  EXPECT_EQ(EntryCount(), 1u);
}

// Folder permissions do not bind root: a root run writes as "nobody".
TEST_F(TextFile, ReadOnlyFolderKeepsTheOldFile) {
  Put("list.txt", "old contents");
  testing::HandOverTree(root_.string());
  // Reading and entering stay allowed, but without the write right no entry can be created or
  // replaced in the folder, even though the file in it exists.
  fs::permissions(root_, fs::perms::owner_read | fs::perms::owner_exec);
  const Text path = PathOf("list.txt");
  // The result is inverted: true means that the write was refused.
  EXPECT_TRUE(testing::RunAsPermissionBoundUser([&] { return !WriteTextLines(path, {u"new"}); }))
      << "the write into a read-only folder succeeded";
  EXPECT_EQ(Get("list.txt"), "old contents");
  EXPECT_EQ(EntryCount(), 1u);
}

}  // namespace
}  // namespace quillet
