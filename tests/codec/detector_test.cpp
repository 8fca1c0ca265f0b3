#include "codec/detector.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

int Detect(const std::string& bytes) {
  return DetectCodePage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

size_t CountUtf8(const std::string& bytes) {
  return CountUtf8Sequences(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// `text` (ASCII or code points below U+0100, and kana of U+30xx) as UTF-16 bytes.
std::string Utf16(std::u16string_view text, bool bigEndian) {
  std::string bytes;
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

const std::string kEucJp =
    "<p>\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xCA\xB8\xBE\xCF\xA4\xC7\xA4\xB9\xA1\xA3"
    "\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8</p>";
const std::string kShiftJis =
    "<p>\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x95\xB6\x8F\xCD\x82\xC5\x82\xB7\x81\x42"
    "\x83\x65\x83\x4C\x83\x58\x83\x67</p>";
const std::string kIso2022Jp = "\x1B$B$3$s$K$A$O@$3&\x1B(B";

struct DetectCase {
  const char* name;
  std::string bytes;
  int codePage;
};

class DetectCodePageTest : public testing::TestWithParam<DetectCase> {};

TEST_P(DetectCodePageTest, Answers) {
  EXPECT_EQ(Detect(GetParam().bytes), GetParam().codePage);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DetectCodePageTest,
    testing::Values(
        DetectCase{"Empty", "", 932},
        DetectCase{"FourNulsBeforeText", std::string("abc\0\0\0\0def", 10), 0},
        DetectCase{"FiveNulsInUtf16", Utf16(u"Hello there, world!", false) + std::string(4, '\0') +
                                         Utf16(u"again", false), 0},
        // 'A' U+0000 'B' in UTF-16LE holds three NULs in a row, which is allowed.
        DetectCase{"ThreeNulsAllowed", Utf16(std::u16string(u"Hello there, world!") + u'\0' + u"B", false),
                   1200},
        DetectCase{"NulRunAtEndNotCounted", Utf16(u"Hello there, world!", false) + std::string(6, '\0'),
                   1200},
        DetectCase{"TwoBytesWithNul", std::string("a\0", 2), 0},
        DetectCase{"Utf8Mark", "\xEF\xBB\xBF\xFF", 65001},
        DetectCase{"Utf16LeMark", "\xFF\xFE", 1200},
        DetectCase{"Utf16BeMark", "\xFE\xFF" "a", 1201},
        DetectCase{"Utf8WithoutMark", "<p>\xE6\x97\xA5\xE6\x9C\xAC</p>", 65001},
        DetectCase{"PureAscii", "<html>\tHello, world!\r\n</html>", 20127},
        DetectCase{"AsciiWithControlByte", "Hello\x01world", 0},
        DetectCase{"Iso2022Jp", "<p>" + kIso2022Jp + "</p>", 50220},
        DetectCase{"Iso2022JpAfterKanaByte", "\xA1" + kIso2022Jp, 50220},
        DetectCase{"Iso2022JpAfterC1Byte", "\x85" + kIso2022Jp, 0},
        DetectCase{"Iso2022JpAfterFE", "\xFE" + kIso2022Jp, 0},
        // Once inside a designated set, 8-bit bytes count as text of that set.
        DetectCase{"EightBitAfterAsciiDesignation", "\x1B(B\x85\x86", 50220},
        // The last byte is never examined: one byte after ESC $ B is not enough.
        DetectCase{"DesignationAtEnd", "\x1B$B!", 0},
        DetectCase{"DesignationWithOneCharacter", "\x1B$B!!", 50220},
        DetectCase{"UnknownEscape", "\x1B[0mtext", 0},
        DetectCase{"Utf7Formula", "Compute a+b-c now.", 65000},
        DetectCase{"Utf7Encoded", "Hi +ZeVnLIqe- there", 65000},
        DetectCase{"PlusBeforeSpaceRulesOutUtf7", "a+b-c and 1 + 2", 20127},
        DetectCase{"PlusBeforeQuoteRulesOutUtf7", "say +\"x\" a+b-c", 20127},
        DetectCase{"Utf7RunOpenAtEnd", "a+bc", 20127},
        DetectCase{"EucJp", kEucJp, 20932},
        DetectCase{"ShiftJis", kShiftJis, 932},
        DetectCase{"Latin1252", "caf\xE9 au lait, voil\xE0.", 1252},
        // An accented letter before a letter is a well-formed Shift_JIS pair.
        DetectCase{"LatinPairsLikeShiftJis", "cr\xE8me", 932},
        DetectCase{"Utf16LeAscii", Utf16(u"0123456789", false), 1200},
        // Nine characters give 10 / 1, below the ratio of 11.
        DetectCase{"Utf16LeAsciiTooShort", Utf16(u"012345678", false), 0},
        DetectCase{"Utf16BeAscii", Utf16(u"0123456789", true), 1201},
        DetectCase{"Utf16LeKana", Utf16(u"こんにちはこんにちは", false), 1200},
        DetectCase{"Utf16BeKana", Utf16(u"こんにちはこんにちは", true), 1201},
        // ASCII votes little-endian, kana big-endian: a tie.
        DetectCase{"Utf16Tie", Utf16(u"0123456789", false) + Utf16(u"こんにちはこんにちは", true), 0}),
    [](const testing::TestParamInfo<DetectCase>& info) { return info.param.name; });

struct CountCase {
  std::string bytes;
  size_t sequences;
};

TEST(CountUtf8SequencesTest, CountsWellFormedGroups) {
  const CountCase cases[] = {
      {"", 0},
      {"plain ascii", 0},
      {"\xC3\xA9", 1},
      {"a\xE6\x97\xA5\xE6\x9C\xACz", 2},
      {"\xF0\x9F\x98\x80", 1},
      {"\xE6\x97", 1},              // cut short by the end: still counted
      {"\xC3\xA9\xE6", 1},          // a lead byte that ends the buffer is not
      {"a\xE6", 0},
      {"\xE0\x80\x80", 1},          // over-long form, not rejected
      {"\xED\xA0\x80", 1},          // surrogate, not rejected
      {"\xE6\x41\x41", 0},          // bad continuation
      {"\xC3\xA9\x80", 0},          // continuation byte in lead position
      {"\xC0\xAF", 0},
      {"\xC3\xA9\xF5\x80\x80\x80", 0},
      {"\xFF", 0},
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(CountUtf8(c.bytes), c.sequences) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace quillet
