/*
 * Drives the settings store through real files: a file is opened and parsed into sections, read or
 * changed in memory, and written back by UpdateFile. The tests compare the exact bytes, lines or
 * values that result. Writes only mark the store as modified, and the disk stays as it was until
 * UpdateFile, which does nothing for an unmodified store. Whatever encoding was read, the output
 * is UTF-8 with a mark, CR LF line ends and a blank line after each section.
 */
#include "app/settings/ini_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "app/settings/text_file.h"
#include "util/utf.h"
#include "tests/support/bytes.h"
#include "tests/support/temp_dir.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using quillet::testing::Bytes;
// UpdateFile puts these bytes in front of the text it writes, so the expected contents below start
// with them.
constexpr const char* kMark = quillet::testing::kUtf8Mark;

class IniStoreTest : public ::testing::Test {
 protected:

  Text PathOf(const std::string& name) const { return FromUtf8((root_ / name).string()); }
  void Put(const std::string& bytes, const std::string& name = "s.ini") const {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }
  // Binary mode returns the mark and the CR LF pairs as stored, so comparisons are byte for byte.
  std::string Get(const std::string& name = "s.ini") const {
    std::ifstream in(root_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  IniStore Open(const std::string& name = "s.ini") const { return IniStore(PathOf(name)); }

  // Has to stay declared before root_, whose initializer calls dir_.Path(); members are built in
  // declaration order.
  testing::TempDir dir_{"ini-store"};  // removed with its content, rights given back first
  fs::path root_{dir_.Path()};
};

TEST_F(IniStoreTest, MissingFileReadsDefaultsAndFirstWriteCreatesIt) {
  IniStore store = Open();
  EXPECT_TRUE(store.Sections().empty());
  EXPECT_EQ(store.ReadString(u"Option", u"AppName", u"notepad"), u"notepad");
  EXPECT_EQ(store.ReadInteger(u"Convert", u"LineWidth", 72), 72);
  EXPECT_TRUE(store.ReadBool(u"Option", u"OpenApp", true));
  EXPECT_FALSE(store.IsModified());
  // Reading defaults is no change, so this call must not leave an empty file behind.
  store.UpdateFile();
  EXPECT_FALSE(fs::exists(root_ / "s.ini"));

  store.WriteBool(u"Option", u"Markdown", true);
  EXPECT_TRUE(store.IsModified());
  store.UpdateFile();
  EXPECT_FALSE(store.IsModified());
  EXPECT_EQ(Get(), std::string(kMark) + "[Option]\r\nMarkdown=1\r\n\r\n");
}

TEST_F(IniStoreTest, ReadStringRules) {
  // Repeats names on purpose: Dup twice in one section, and the section itself again in another
  // case. The first match wins in both, so Later, which stands only in the second [option], is not
  // found.
  Put(";top comment\r\n"
      "[OPTION]\r\nMarkdown=1\r\nEmpty=\r\nQuotes=\"\"\r\nQuotedA=\"a\"\r\nOneQuote=\"\r\n"
      "HalfQuoted=\"a\r\nEquals=a=b\r\nDup=first\r\nDup=second\r\nBlanks= x \r\n"
      "[ Option ]\r\nPadded=1\r\n"
      "[option]\r\nLater=1\r\n"
      "[セクション]\r\nキー=値\r\n");
  const IniStore store = Open();
  struct Case {
    TextView section, key, expected;
  };
  // An empty result counts as missing. Quotes="" loses its pair of quotes, becomes empty and so
  // gives the default, while a lone quote or an unclosed one is no pair and is returned as stored.
  const Case cases[] = {
      {u"Option", u"markdown", u"1"},  // names compared without case
      {u"option", u"MARKDOWN", u"1"},
      {u"Option", u"Empty", u"dflt"},
      {u"Option", u"Quotes", u"dflt"},
      {u"Option", u"QuotedA", u"a"},
      {u"Option", u"OneQuote", u"\""},
      {u"Option", u"HalfQuoted", u"\"a"},
      {u"Option", u"Equals", u"a=b"},
      {u"Option", u"Dup", u"first"},
      {u"Option", u"Blanks", u" x "},
      {u"Option", u"Missing", u"dflt"},
      {u"Option", u"Padded", u"dflt"},  // blanks inside the brackets belong to the name
      {u" Option ", u"Padded", u"1"},
      {u"Option", u"Later", u"dflt"},  // only the first section of a name is read
      {u"Nowhere", u"Markdown", u"dflt"},
      {u"", u";top comment", u"dflt"},  // a comment has no key
      {u"セクション", u"キー", u"値"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store.ReadString(c.section, c.key, u"dflt"), c.expected)
        << ToUtf8(c.section) << "/" << ToUtf8(c.key);
  }
}

TEST_F(IniStoreTest, ReadIntegerAndBoolTakeDecimalNumbersWithin32Bits) {
  struct Case {
    const char* stored;
    int expected;
  };
  // Expected -1 is the default passed below, meaning the text was refused. A leading blank or plus
  // sign is accepted, but a trailing blank, a letter or a hexadecimal prefix refuses the whole
  // value instead of giving its leading digits. The smallest value is spelled as a subtraction
  // because 2147483648 does not fit an int.
  const Case cases[] = {
      {"5", 5},           {"05", 5},          {"-12", -12},        {"+7", 7},
      {" 42", 42},        {"", -1},           {"\"\"", -1},        {"\"9\"", 9},
      {"abc", -1},        {"12abc", -1},      {"4 ", -1},          {"0x10", -1},
      {"$10", -1},        {"-", -1},          {"2147483647", 2147483647},
      {"2147483648", -1}, {"-2147483648", -2147483647 - 1},        {"-2147483649", -1},
      {"99999999999999999999", -1},
  };
  for (const Case& c : cases) {
    Put(std::string("[N]\nv=") + c.stored + "\n");
    EXPECT_EQ(Open().ReadInteger(u"N", u"v", -1), c.expected) << c.stored;
  }
  Put("[N]\nzero=0\ntwo=2\nword=yes\n");
  const IniStore store = Open();
  EXPECT_FALSE(store.ReadBool(u"N", u"zero", true));
  // Numbers other than zero count as true; text that is no number, such as "yes", gives back
  // whichever default was passed.
  EXPECT_TRUE(store.ReadBool(u"N", u"two", false));
  EXPECT_TRUE(store.ReadBool(u"N", u"word", true));
  EXPECT_FALSE(store.ReadBool(u"N", u"word", false));
}

TEST_F(IniStoreTest, LoadKeepsCommentsAndKeyLinesAndDropsTheRest) {
  // Lines ahead of the first named header belong to the unnamed section, and "[]" adds no section
  // of its own. That makes four: the unnamed one, Option, "a=b" and Empty, which counts although
  // it has no lines.
  Put("stray text before\r\n;kept comment\r\n\r\n[]\r\n[Option]\r\n"
      "  indented=1\r\nstray\r\n;note\r\nA=1\r\n\r\n\r\n[a=b]\r\nx=1\r\n[Empty]\r\n");
  IniStore store = Open();
  ASSERT_EQ(store.Sections().size(), 4u);
  EXPECT_EQ(store.Sections()[0].Name, u"");
  EXPECT_EQ(store.Sections()[0].Lines, StringList{u";kept comment"});
  EXPECT_EQ(store.Sections()[1].Lines, (StringList{u"  indented=1", u";note", u"A=1"}));
  EXPECT_EQ(store.Sections()[2].Name, u"a=b");  // brackets make a header even around "="
  // Leading blanks are part of the key's name, so the key is found only when they are asked for
  // too.
  EXPECT_EQ(store.ReadString(u"Option", u"  indented", u""), u"1");

  store.WriteString(u"Option", u"A", u"2");
  store.UpdateFile();
  // The unnamed section is written without a header. Stray lines and the extra blank lines are
  // gone, and each section, even the empty one, ends with one blank line.
  EXPECT_EQ(Get(), std::string(kMark) +
                       ";kept comment\r\n\r\n[Option]\r\n  indented=1\r\n;note\r\nA=2\r\n\r\n"
                       "[a=b]\r\nx=1\r\n\r\n[Empty]\r\n\r\n");
}

TEST_F(IniStoreTest, ChangedKeyIsWrittenBackInPlace) {
  Put(";settings\r\n[Option]\r\nDestination=0\r\nAppName=notepad\r\n");
  IniStore store = Open();
  store.WriteInteger(u"Option", u"Destination", 2);
  store.UpdateFile();
  EXPECT_EQ(Get(), std::string(kMark) + ";settings\r\n\r\n[Option]\r\nDestination=2\r\nAppName=notepad\r\n\r\n");
}

TEST_F(IniStoreTest, WriteStringRules) {
  Put("[Convert]\r\nBlankLnLimit=5\r\nMarkdown=0\r\n;end\r\n[Option]\r\nDup=a\r\nDup=b\r\n[Option]\r\nX=1\r\n");
  IniStore store = Open();
  // Writing the value a key already has leaves the store unmodified, even when the section is
  // named in another case.
  store.WriteInteger(u"convert", u"BlankLnLimit", 5);
  store.WriteString(u"Convert", u"Markdown", u"0");
  EXPECT_FALSE(store.IsModified());

  // Values are compared as text: "05" differs from the stored "5" although both read as the number
  // 5.
  store.WriteString(u"Convert", u"BlankLnLimit", u"05");
  EXPECT_TRUE(store.IsModified());
  store.WriteBool(u"Convert", u"MARKDOWN", true);  // takes over the key's spelling
  store.WriteString(u"Convert", u"New", u"\"q\"");  // after the comment, no quoting added
  store.WriteString(u"Option", u"Dup", u"c");       // first section, first line
  store.WriteString(u"General", u"WinTop", u"10");  // new section at the very end
  EXPECT_EQ(store.FileLines(),
            (StringList{u"[Convert]", u"BlankLnLimit=05", u"MARKDOWN=1", u";end", u"New=\"q\"", u"",
                        u"[Option]", u"Dup=c", u"Dup=b", u"", u"[Option]", u"X=1", u"", u"[General]",
                        u"WinTop=10", u""}));
  // Quotes are stored as given, and a surrounding pair is removed on reading, so a written "q"
  // with its quotes comes back without them.
  EXPECT_EQ(store.ReadString(u"Convert", u"New", u""), u"q");
}

TEST_F(IniStoreTest, UpdateFileLeavesAnUnchangedFileUntouched) {
  Put("[Option]\r\nA=1\r\n");
  // A day back, so that a rewrite would show in the file's time however coarse the clock is.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(root_ / "s.ini", old);
  {
    // The store goes out of scope before the checks, so a write made on destruction would be
    // noticed as well.
    IniStore store = Open();
    store.ReadString(u"Option", u"A", u"");
    store.WriteString(u"Option", u"A", u"1");
    store.UpdateFile();
  }
  EXPECT_EQ(fs::last_write_time(root_ / "s.ini"), old);
  EXPECT_EQ(Get(), "[Option]\r\nA=1\r\n");
}

TEST_F(IniStoreTest, Utf16FileIsReadAndWrittenBackAsUtf8) {
  for (const bool bigEndian : {false, true}) {
    const Text text = u"[Option]\r\nAppName=メモ帳\r\n";
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
      // Splits each UTF-16 unit by hand: メ is U+30E1, stored as 30 E1 in big-endian order and E1
      // 30 in little-endian order.
      const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
      bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    Put(bytes);
    IniStore store = Open();
    EXPECT_EQ(store.ReadString(u"Option", u"AppName", u""), u"メモ帳");
    store.WriteString(u"Option", u"FileExt", u"txt");
    store.UpdateFile();
    EXPECT_EQ(Get(), std::string(kMark) +
                         "[Option]\r\nAppName=\xE3\x83\xA1\xE3\x83\xA2\xE5\xB8\xB3\r\nFileExt=txt\r\n\r\n");
  }
}

TEST_F(IniStoreTest, ShiftJisFileWithoutMarkIsRead) {
  // The value's first byte, 83, cannot start a UTF-8 sequence, so the file is taken as Shift_JIS.
  Put("[Option]\r\nAppName=\x83\x81\x83\x82\x92\xA0\r\n");
  EXPECT_EQ(Open().ReadString(u"Option", u"AppName", u""), u"メモ帳");
}

TEST_F(IniStoreTest, EraseSectionAndClear) {
  Put("[Replace]\r\nFromStr1=a\r\n[Option]\r\nA=1\r\n[Replace]\r\nFromStr1=b\r\n");
  IniStore store = Open();
  store.EraseSection(u"Missing");
  EXPECT_FALSE(store.IsModified());
  // Removes only the first section of that name. The second [Replace] stays, and reads of Replace
  // would now find its values.
  store.EraseSection(u"REPLACE");
  EXPECT_TRUE(store.IsModified());
  EXPECT_EQ(store.FileLines(), (StringList{u"[Option]", u"A=1", u"", u"[Replace]", u"FromStr1=b", u""}));

  store.Clear();
  EXPECT_TRUE(store.Sections().empty());
  EXPECT_EQ(store.ReadString(u"Option", u"A", u"d"), u"d");
  // An emptied store still counts as changed: the old file is overwritten and only the mark
  // remains.
  store.UpdateFile();
  EXPECT_EQ(Get(), kMark);
}

TEST_F(IniStoreTest, BadInputGivesDefaultsWithoutFailing) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t sections;
  };
  // A file that could be read has at least the unnamed section, hence 1 even for no bytes at all.
  // In the unmarked UTF-16 text, the zero bytes between the letters leave no line that reads as
  // the [Option] header.
  const Case cases[] = {
      {"empty file", "", 1},
      {"only brackets", "[]", 1},
      {"no equals signs", "[Option]\nMarkdown\nAppName notepad\n", 2},
      {"binary", Bytes("\x00\xFF\xFE\x00[\x01\x80=\x9F\x00\r"), 1},
      {"UTF-16 without mark", Bytes("[\0O\0p\0t\0i\0o\0n\0]\0\r\0\n\0A\0=\0\x31\0"), 1},
  };
  for (const Case& c : cases) {
    Put(c.bytes);
    IniStore store = Open();
    EXPECT_EQ(store.Sections().size(), c.sections) << c.what;
    EXPECT_EQ(store.ReadString(u"Option", u"A", u"d"), u"d") << c.what;
    EXPECT_EQ(store.ReadInteger(u"Option", u"Markdown", 3), 3) << c.what;
    EXPECT_FALSE(store.IsModified()) << c.what;
  }

  fs::create_directory(root_ / "folder.ini");
  // Unlike the cases above there are no sections at all: a folder, or a file one byte over the
  // limit, is treated like a missing file.
  EXPECT_TRUE(Open("folder.ini").Sections().empty());
  Put("[Option]\nA=1\n", "huge.ini");
  fs::resize_file(root_ / "huge.ini", kMaxTextFileBytes + 1);
  EXPECT_TRUE(Open("huge.ini").Sections().empty());
}

TEST_F(IniStoreTest, LineBreaksInWrittenTextsCannotAddLines) {
  IniStore store = Open();
  // Names and values are cut at their first line break, so this stores just "/tmp/x"; otherwise
  // the rest would be read back as an [Option] section with its own AppName. The next call shrinks
  // to section "Option" and key "Key".
  store.WriteString(u"General", u"LastDir", u"/tmp/x\r\n[Option]\r\nAppName=evil");
  store.WriteString(u"Option\n[Other]", u"Key\rX", u"v");
  store.UpdateFile();
  const IniStore reread = Open();
  EXPECT_EQ(reread.ReadString(u"General", u"LastDir", u""), u"/tmp/x");
  EXPECT_EQ(reread.ReadString(u"Option", u"AppName", u"notepad"), u"notepad");
  EXPECT_EQ(reread.ReadString(u"Option", u"Key", u""), u"v");
  // General, Option and the unnamed section that loading a file adds.
  EXPECT_EQ(reread.Sections().size(), 3u);
}

TEST_F(IniStoreTest, UnnamedSectionWrittenLaterStaysFirst) {
  IniStore store = Open();
  store.WriteString(u"Option", u"A", u"1");
  // This section has no header, so its lines must precede the first one. Written in order of
  // creation, Top would be read back as a key of [Option].
  store.WriteString(u"", u"Top", u"1");
  store.UpdateFile();
  EXPECT_EQ(Get(), std::string(kMark) + "Top=1\r\n\r\n[Option]\r\nA=1\r\n\r\n");
  EXPECT_EQ(Open().ReadString(u"Option", u"Top", u"none"), u"none");
}

TEST_F(IniStoreTest, FailedUpdateThrowsAndStaysModified) {
  IniStore store(PathOf("no-folder/s.ini"));
  store.WriteString(u"Option", u"A", u"1");
  EXPECT_THROW(store.UpdateFile(), std::system_error);
  // The change stays pending after the exception, so a later UpdateFile still has something to
  // write.
  EXPECT_TRUE(store.IsModified());

  fs::create_directory(root_ / "taken.ini");
  IniStore blocked(PathOf("taken.ini"));
  blocked.WriteString(u"Option", u"A", u"1");
  EXPECT_THROW(blocked.UpdateFile(), std::system_error);
  EXPECT_TRUE(blocked.IsModified());
  EXPECT_TRUE(fs::is_directory(root_ / "taken.ini"));
}

}  // namespace
}  // namespace quillet
