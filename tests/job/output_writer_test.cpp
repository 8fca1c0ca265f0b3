#include "job/output_writer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "codec/codepage.h"
#include "util/utf.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards; the write seam restored.
class WriterFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("quillet-output-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    detail::SetWriteCall(nullptr);
    fs::remove_all(root_);
  }

  Text PathOf(const std::string& name) const { return FromUtf8((root_ / name).string()); }
  std::string Read(const std::string& name) const {
    std::ifstream in(root_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_)) names.insert(entry.path().filename().string());
    return names;
  }
  bool Write(const StringList& lines, int codePage, const Text& path) {
    Converter cv;
    cv.OutLines = lines;
    cv.OutputCodePage = codePage;
    return WriteOutput(cv, path);
  }

  fs::path root_;
};

TEST_F(WriterFolder, BytesOfEachEncoding) {
  const struct {
    int codePage;
    StringList lines;
    std::string bytes;
  } cases[] = {
      {65001, {u"abc"}, "\xEF\xBB\xBF" "abc\r\n"},
      {1200, {u"abc"}, std::string("\xFF\xFE" "a\0b\0c\0\r\0\n\0", 12)},
      {932, {u"abc", u"", u"d"}, "abc\r\n\r\nd\r\n"},
      {50220, {u"abc", u"", u"d"}, "abc\r\n\r\nd\r\n"},
      {20932, {u"abc", u"", u"d"}, "abc\r\n\r\nd\r\n"},
      {932, {u"日本"}, "\x93\xFA\x96\x7B\r\n"},
      {20932, {u"日本"}, "\xC6\xFC\xCB\xDC\r\n"},
      // Each line returns to ASCII before its line break.
      {50220, {u"日本", u"a"}, "\x1B$BF|K\\\x1B(B\r\na\r\n"},
      {12345, {u"日本"}, "\x93\xFA\x96\x7B\r\n"},  // outside the table: Shift_JIS
      {0, {u"abc"}, "abc\r\n"},
      {65001, {}, "\xEF\xBB\xBF"},
      {1200, {}, "\xFF\xFE"},
      {932, {}, ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Write(c.lines, c.codePage, PathOf("out.txt"))) << c.codePage;
    EXPECT_EQ(Read("out.txt"), c.bytes) << c.codePage;
  }
  EXPECT_EQ(Entries(), std::set<std::string>{"out.txt"});
}

TEST_F(WriterFolder, JapaneseTextDecodesBackInEveryEncoding) {
  const StringList lines{u"日本語のテキスト。ＡＢＣ and ascii", u"", u"第二行：漢字かなカナ", u"x"};
  const Text expected = ClipboardText(lines);
  for (int codePage : {932, 50220, 20932, 65001, 1200}) {
    ASSERT_TRUE(Write(lines, codePage, PathOf("jp.txt"))) << codePage;
    EXPECT_EQ(DecodeBytes(Read("jp.txt"), codePage), expected) << codePage;
  }
}

// Large outputs are encoded a block of lines at a time: the file must hold exactly the bytes
// of the whole text, with one byte-order mark and every shift state as the whole text has it.
TEST_F(WriterFolder, LargeOutputIsTheEncodingOfTheWholeText) {
  const Text pieces[] = {u"日本語の行", u"ｶﾀｶﾅ", u"ascii only", u"", u"\U0001F600 é ♪ " + Text(1, 0xD800)};
  StringList lines;
  for (size_t i = 0; i < 20000; ++i) lines.push_back(pieces[i % std::size(pieces)] + Text(i % 7, u'-'));
  lines[9000] = Text(70000, u'漢');  // longer than a block
  // Cut into pieces, a long line never splits a surrogate pair; the pair straddles the end of
  // the first block of units here.
  lines[9001] = Text(65535, u'x') + u"\U0001F600" + Text(140000, u'日') + u"\U0001F600";
  for (int codePage : {932, 50220, 20932, 65001, 1200}) {
    ASSERT_TRUE(Write(lines, codePage, PathOf("large.txt"))) << codePage;
    EXPECT_TRUE(Read("large.txt") == EncodeText(ClipboardText(lines), codePage)) << codePage;
  }
}

TEST(ClipboardText, LinesEndedByCrLf) {
  EXPECT_EQ(ClipboardText({u"a", u"", u"b"}), u"a\r\n\r\nb\r\n");
  EXPECT_EQ(ClipboardText({u""}), u"\r\n");
  EXPECT_EQ(ClipboardText({}), u"");
}

TEST_F(WriterFolder, ReplacesAnExistingFileWithTheModeOfANewFile) {
  std::ofstream(root_ / "out.txt") << "old content that is longer";
  fs::permissions(root_ / "out.txt", fs::perms::owner_read);
  const mode_t previous = ::umask(027);
  const bool written = Write({u"new"}, 932, PathOf("out.txt"));
  ::umask(previous);
  ASSERT_TRUE(written);
  EXPECT_EQ(Read("out.txt"), "new\r\n");
  struct stat status {};
  ASSERT_EQ(::stat((root_ / "out.txt").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), std::set<std::string>{"out.txt"});
}

TEST_F(WriterFolder, MissingFolderIsNotCreated) {
  EXPECT_FALSE(Write({u"a"}, 932, PathOf("none/out.txt")));
  EXPECT_FALSE(fs::exists(root_ / "none"));
  EXPECT_TRUE(Entries().empty());
}

TEST_F(WriterFolder, NamesTheFileSystemRefusesFailWithoutLeftovers) {
  fs::create_directory(root_ / "dir.txt");
  std::ofstream(root_ / "dir.txt" / "inside") << "kept";
  EXPECT_FALSE(Write({u"a"}, 932, PathOf(std::string(256, 'n') + ".txt")));
  EXPECT_FALSE(Write({u"a"}, 932, PathOf("dir.txt")));
  EXPECT_FALSE(Write({u"a"}, 932, PathOf("cut") + Text(1, u'\0') + u".txt"));  // never "cut"
  EXPECT_FALSE(Write({u"a"}, 932, u""));
  EXPECT_EQ(Entries(), std::set<std::string>{"dir.txt"});
  EXPECT_EQ(Read("dir.txt/inside"), "kept");
}

// A disk that fills up half-way: the earlier file stays as it was, nothing else is left.
long FullAfterTwoBytes(int fd, const void* data, std::size_t size) {
  if (size <= 2) {
    errno = ENOSPC;
    return -1;
  }
  return ::write(fd, data, 2);
}
long NothingWritten(int, const void*, std::size_t) { return 0; }
long InterruptedOnce(int fd, const void* data, std::size_t size) {
  static bool interrupted = false;
  interrupted = !interrupted;
  if (interrupted) {
    errno = EINTR;
    return -1;
  }
  return ::write(fd, data, size);
}

TEST_F(WriterFolder, FailedWriteKeepsTheEarlierFile) {
  std::ofstream(root_ / "out.txt") << "earlier";
  for (detail::WriteCall call : {FullAfterTwoBytes, NothingWritten}) {
    detail::SetWriteCall(call);
    EXPECT_FALSE(Write({u"replacement text"}, 65001, PathOf("out.txt")));
    EXPECT_EQ(Read("out.txt"), "earlier");
    EXPECT_EQ(Entries(), std::set<std::string>{"out.txt"});
  }
  detail::SetWriteCall(InterruptedOnce);
  EXPECT_TRUE(Write({u"after"}, 932, PathOf("out.txt")));
  EXPECT_EQ(Read("out.txt"), "after\r\n");
}

// Written ahead of its name, an output is the same bytes in the same place once it is named,
// and leaves nothing behind when it is not.
TEST_F(WriterFolder, PendingOutputIsWrittenFirstAndNamedLater) {
  const StringList lines = {u"日本語", u"text"};
  ASSERT_TRUE(Write(lines, 20932, PathOf("direct.txt")));
  const Text folder = PathOf("");
  PendingOutput output = PendingOutput::Write(lines, 20932, folder);
  EXPECT_EQ(Entries().size(), 2u);  // direct.txt and the temporary file
  std::ofstream(root_ / "named.txt") << "earlier";
  EXPECT_TRUE(output.Place(PathOf("named.txt")));
  EXPECT_EQ(Read("named.txt"), Read("direct.txt"));
  EXPECT_FALSE(output.Place(PathOf("again.txt")));  // placed once only

  fs::create_directories(root_ / "sub");
  {
    PendingOutput elsewhere = PendingOutput::Write(lines, 65001, folder);
    EXPECT_FALSE(elsewhere.Place(PathOf("sub/out.txt")));  // not the folder it was written in
    PendingOutput dropped = PendingOutput::Write(lines, 65001, folder);
    PendingOutput moved = std::move(dropped);
    EXPECT_FALSE(dropped.Place(PathOf("moved.txt")));
  }  // `moved` is never placed: its file goes with it
  EXPECT_EQ(Entries(), (std::set<std::string>{"direct.txt", "named.txt", "sub"}));

  detail::SetWriteCall(FullAfterTwoBytes);
  PendingOutput full = PendingOutput::Write(lines, 65001, folder);
  EXPECT_FALSE(full.Place(PathOf("full.txt")));
  EXPECT_FALSE(PendingOutput::Write(lines, 65001, PathOf("missing/")).Place(PathOf("missing/out.txt")));
  EXPECT_EQ(Entries(), (std::set<std::string>{"direct.txt", "named.txt", "sub"}));
}

}  // namespace
}  // namespace quillet
