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

}  // namespace
}  // namespace quillet
