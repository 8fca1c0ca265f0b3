#include "util/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

TEST(Utf, ValidTextRoundTrips) {
  const std::u16string texts[] = {
      u"", u"plain ASCII", u"日本語のテキスト", u"é\u07FF\u0800\uFFFF",
      u"\U0001F600 and \U00010000 \U0010FFFF", std::u16string(1, u'\0') + u"a",
  };
  for (const std::u16string& text : texts) EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  EXPECT_EQ(ToUtf8(u"日\U0001F600"), "\xE6\x97\xA5\xF0\x9F\x98\x80");
  EXPECT_EQ(FromUtf8("\xEF\xBB\xBFx"), u"\uFEFFx");  // the byte-order mark stays
}

TEST(Utf, LoneSurrogatesBecomeReplacementCharacters) {
  const std::u16string text = {u'a', 0xD83D, u'b', 0xDE00, 0xDE00, 0xD83D};
  EXPECT_EQ(ToUtf8(text), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  const std::u16string swapped = {0xDE00, 0xD83D};
  EXPECT_EQ(FromUtf8(ToUtf8(swapped)), u"\uFFFD\uFFFD");
}

TEST(Utf, InvalidBytesBecomeReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"a\x80z", u"a\uFFFDz"},                       // stray continuation byte
      {"\xC3", u"\uFFFD"},                           // truncated at the end
      {"\xE6\x97z", u"\uFFFDz"},                     // truncated sequence is one replacement
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                 // overlong
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},       // overlong
      {"\xED\xA0\xBD", u"\uFFFD\uFFFD\uFFFD"},       // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xF5\xFF\xFE", u"\uFFFD\uFFFD\uFFFD"},
      {"\xF0\x9F\x98", u"\uFFFD"},
      {"\xF0\x9F\x98\xC3\xA9", u"\uFFFD\u00E9"},     // the breaking byte starts the next sequence
  };
  for (const Case& c : cases) EXPECT_EQ(FromUtf8(c.bytes), c.text) << c.bytes.size();
}

// Long texts go through fast paths for ASCII runs and blocks of a few thousand units: joined
// pieces, each at every alignment, must give the joined results of the pieces alone.
TEST(Utf, LongTextsConvertAsTheirPiecesDo) {
  const std::string pieces[] = {
      "a\x80", "\xC3", "\xE6\x97", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\xBD",
      "\xF4\x90\x80\x80", "\xF0\x9F\x98", "\xF0\x9F\x98\x80", "\xE6\x97\xA5\xE6\x9C\xAC",
      "\xC3\xA9", "\xEF\xBB\xBF", "plain",
  };
  std::string bytes;
  std::u16string expected;
  for (int round = 0; bytes.size() < 20000; ++round) {
    const std::string& piece = pieces[round % std::size(pieces)];
    // An ASCII gap of 0 to 16 bytes, which no sequence can take in, shifts the alignment.
    const std::string gap(round % 17, static_cast<char>('A' + round % 26));
    bytes += piece + gap;
    expected += FromUtf8(piece) + FromUtf8(gap);
  }
  EXPECT_TRUE(FromUtf8(bytes) == expected);

  const std::u16string units[] = {u"x", u"\u00E9", u"\u65E5", u"\U0001F600", {0xD83D}, {0xDE00}};
  std::u16string text;
  std::string encoded;
  for (int round = 0; text.size() < 20000; ++round) {
    const std::u16string piece = units[round % std::size(units)] + std::u16string(1 + round % 11, u'.');
    text += piece;
    encoded += ToUtf8(piece);
  }
  EXPECT_TRUE(ToUtf8(text) == encoded);
}

}  // namespace
}  // namespace quillet
