/*
 * Checks the text helpers through literal inputs and expected outputs, with tables where one
 * function has many edge cases. Some helpers are also checked against each other: TextBefore,
 * TextAfter and CutField must agree on one split, and decoding must undo encoding for texts
 * without an escape-like backslash. Positions count from 1, leaving 0 for "not found", and an
 * empty search text finds nothing.
 */
#include "util/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

TEST(TextSeparators, FirstOccurrenceSplitsTheText) {
  struct Case {
    Text text, separator, before, after;
  };
  const Case cases[] = {
      {u"key=value=x", u"=", u"key", u"value=x"},
      {u"https://a/b", u"://", u"https", u"a/b"},
      {u"abc", u"\t", u"abc", u""},
      {u"", u"\t", u"", u""},
      {u"\tx", u"\t", u"", u"x"},
      {u"x\t", u"\t", u"x", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextBefore(c.text, c.separator), c.before);
    EXPECT_EQ(TextAfter(c.text, c.separator), c.after);
    // CutField returns the part before the separator and leaves the rest in its argument, so it
    // gets a copy; without a separator the rest becomes empty.
    Text rest = c.text;
    EXPECT_EQ(CutField(rest, c.separator), c.before);
    EXPECT_EQ(rest, c.after);
  }
}

TEST(TextSearch, PositionsAreOneBasedAndZeroWhenAbsent) {
  EXPECT_EQ(PosNoCase(u"</HEAD>", u"<html><head></head>"), 13u);
  EXPECT_EQ(PosNoCase(u"ÉTÉ", u"un été"), 4u);
  EXPECT_EQ(PosNoCase(u"σ", u"ΑΒΣ"), 3u);
  EXPECT_EQ(PosNoCase(u"", u"abc"), 0u);
  EXPECT_EQ(PosNoCase(u"x", u"abc"), 0u);
  EXPECT_EQ(PosNoCase(u"a", u""), 0u);

  // Matches may overlap: "aa" occurs in "aaa" at 1 and 2, and the later start wins.
  EXPECT_EQ(LastPos(u"aa", u"aaa"), 2u);
  EXPECT_EQ(LastPos(u"/", u"a/b/c"), 4u);
  EXPECT_EQ(LastPos(u"", u"abc"), 0u);
  EXPECT_EQ(LastPos(u"a", u""), 0u);
  EXPECT_EQ(LastPos(u"abcd", u"abc"), 0u);
}

TEST(TextCase, UpperCaseMapsTheBmpAndLeavesSurrogatesAlone) {
  EXPECT_EQ(UpperAscii(u"abzé"), u"ABZé");
  EXPECT_EQ(UpperCase(u"abzéαωя"), u"ABZÉΑΩЯ");
  EXPECT_EQ(UpperCase(u"ａｂｃ"), u"ＡＢＣ");  // full-width letters
  // The first two units form one letter that has an upper case of its own, yet both stay as they
  // are.
  const Text surrogates = {0xD801, 0xDC28, u'a', 0xDC00};  // a supplementary letter, a lone one
  EXPECT_EQ(UpperCase(surrogates), (Text{0xD801, 0xDC28, u'A', 0xDC00}));
  EXPECT_TRUE(EqualsNoCase(u"Été", u"éTÉ"));
  EXPECT_FALSE(EqualsNoCase(u"ab", u"abc"));
}

TEST(TextEscapes, EncodeAndDecodeInTableOrder) {
  EXPECT_EQ(EncodeEscapes(u"A B\r\n\"C\"\t"), u"A\\sB\\r\\n\\\"C\\\"\\t");
  EXPECT_EQ(DecodeEscapes(u"A\\sB\\r\\n\\\"C\\\"\\t"), u"A B\r\n\"C\"\t");
  // A backslash is not encoded, so one followed by a letter of the table does not survive.
  EXPECT_EQ(EncodeEscapes(u"C:\\x"), u"C:\\x");
  // The backslash and "n" pass through encoding unchanged, and decoding then reads them as a line
  // feed: "C:", LF, "ew".
  EXPECT_EQ(DecodeEscapes(EncodeEscapes(u"C:\\new")), u"C:\new");
  for (const Text& text : {Text(u""), Text(u"  \\x \"q\" \t\n\r"), Text(u"全角　空白\\\\")}) {
    EXPECT_EQ(DecodeEscapes(EncodeEscapes(text)), text) << std::string(text.begin(), text.end());
  }
}

TEST(TextRules, StripEndsAndRegexRuleTests) {
  EXPECT_EQ(StripEnds(u"/x/"), u"x");
  EXPECT_EQ(StripEnds(u"//"), u"");
  EXPECT_EQ(StripEnds(u"/"), u"");
  EXPECT_EQ(StripEnds(u"/abc/"), u"abc");

  EXPECT_FALSE(IsRegexRule(u"/"));
  EXPECT_TRUE(IsRegexRule(u"//"));
  EXPECT_FALSE(IsRegexRule(u"/a"));
  EXPECT_FALSE(IsRegexRule(u""));
  EXPECT_TRUE(IsRegexRule(u"/a+/"));

  EXPECT_TRUE(IsValidRegex(u"colou?r"));
  EXPECT_FALSE(IsValidRegex(u"("));
  // Regex itself compiles an empty pattern; here it is refused.
  EXPECT_FALSE(IsValidRegex(u""));
}

TEST(TextPairs, RowsApplyInOrderWithoutRescanningTheirOwnOutput) {
  // "ab" becomes "bb" with the first row and "cc" with the second; in the reverse order it goes
  // through "ac" to "bc".
  EXPECT_EQ(ApplyPairs(u"ab", std::vector<Text>{u"a\tb", u"b\tc"}), u"cc");
  EXPECT_EQ(ApplyPairs(u"ab", std::vector<Text>{u"b\tc", u"a\tb"}), u"bc");
  // The replacement contains the search text: inserted text is not searched again.
  EXPECT_EQ(ApplyPairs(u"aa", std::vector<Text>{u"a\taa"}), u"aaaa");
  // No tab: empty replacement; further tabs belong to the replacement; empty search does nothing.
  EXPECT_EQ(ApplyPairs(u"a-b", std::vector<Text>{u"-", u"b\tx\ty", u"\tz"}), u"ax\ty");
}

TEST(TextReplace, ReplaceAllLeftToRightWithoutOverlaps) {
  EXPECT_EQ(ReplaceAll(u"aaa", u"aa", u"b"), u"ba");
  EXPECT_EQ(ReplaceAll(u"abcabc", u"bc", u""), u"aa");
  EXPECT_EQ(ReplaceAll(u"", u"a", u"b"), u"");
  EXPECT_EQ(ReplaceAll(u"xyz", u"a", u"b"), u"xyz");
}

TEST(TextBlanks, BlankAndControlTrimming) {
  EXPECT_TRUE(IsBlank(u""));
  EXPECT_TRUE(IsBlank(u" \t\u3000"));
  EXPECT_FALSE(IsBlank(u" \n"));
  EXPECT_EQ(TrimBlank(u"\u3000 a b\t"), u"a b");
  EXPECT_EQ(TrimBlank(u"   "), u"");
  // This one keeps the ideographic space that TrimBlank removes.
  EXPECT_EQ(TrimControls(u"\x01\r\n a\u3000\x1f "), u"a\u3000");
  EXPECT_TRUE(StartsWith(u"abc", u"ab"));
  EXPECT_FALSE(StartsWith(u"a", u"ab"));
  EXPECT_TRUE(EndsWith(u"abc", u"bc"));
  EXPECT_FALSE(EndsWith(u"abc", u"b"));
}

TEST(TextParseInt, AcceptsWholeDecimalAndHexNumbersInRange) {
  struct Case {
    Text text;
    bool ok;
    int value;
  };
  // Spaces and one sign may lead, then come decimal digits, or a hex prefix ("x", "$" or "0x")
  // with its digits; nothing may follow. The range is that of int, so "0x80000000" is refused
  // rather than wrapped to a negative. The lowest int is written as -2147483647 - 1 because the
  // literal 2147483648 does not fit an int.
  const Case cases[] = {
      {u"65", true, 65},
      {u"  +65", true, 65},
      {u"-12", true, -12},
      {u"x41", true, 0x41},
      {u"X41", true, 0x41},
      {u"$ff", true, 255},
      {u"0x7FFFFFFF", true, 2147483647},
      {u"0X1a", true, 26},
      {u"-$10", true, -16},
      {u"2147483647", true, 2147483647},
      {u"-2147483648", true, -2147483647 - 1},
      {u"000000000000000000012", true, 12},
      {u"2147483648", false, 0},
      {u"0x80000000", false, 0},
      {u"99999999999999999999", false, 0},
      {u"", false, 0},
      {u"   ", false, 0},
      {u"-", false, 0},
      {u"0x", false, 0},
      {u"$", false, 0},
      {u"12 ", false, 0},
      {u"12 abc", false, 0},
      {u"abc", false, 0},
      {u"1e3", false, 0},
      {u"1a", false, 0},  // letters after digits
      {u"12f", false, 0},
      {u"x1g", false, 0},
      {u"$fg", false, 0},
      {u"+-1", false, 0},
      {u"\t1", false, 0},
      {u"１２", false, 0},  // full-width digits
  };
  for (const Case& c : cases) {
    // No row expects -7, so finding it afterwards proves that a failed parse left the output
    // alone.
    int value = -7;
    EXPECT_EQ(ParseInt(c.text, value), c.ok) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(value, c.ok ? c.value : -7) << std::string(c.text.begin(), c.text.end());
  }
}

}  // namespace
}  // namespace quillet
