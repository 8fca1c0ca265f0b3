/*
 * Checks splitting a text into lines and joining them again; a final break ends the last line
 * instead of opening an empty one.
 */
#include "util/string_list.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(StringList, SplitLinesAtEveryKindOfBreak) {
  struct Case {
    Text text;
    StringList lines;
  };
  const Case cases[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a\r\nb\nc\rd", {u"a", u"b", u"c", u"d"}},
      {u"a\r\n", {u"a"}},
      {u"a\n\n", {u"a", u""}},
      {u"\r\n", {u""}},
      {u"\n\r", {u"", u""}},  // LF then CR: two breaks, not one
      {u"a\r\r\nb", {u"a", u"", u"b"}},
      {u"\r", {u""}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.lines.size();
}

TEST(StringList, JoinLinesPutsTheSeparatorBetweenLinesOnly) {
  EXPECT_EQ(JoinLines({}), u"");
  EXPECT_EQ(JoinLines({u""}), u"");
  EXPECT_EQ(JoinLines({u"a", u"", u"b"}), u"a\r\n\r\nb");
  EXPECT_EQ(JoinLines({u"a", u"b"}, u"\n"), u"a\nb");
  const StringList lines = {u"x", u"", u"y z"};
  // The round trip holds because the last line is not empty: {"a", ""} would join to "a\r\n",
  // which splits into {"a"} alone.
  EXPECT_EQ(SplitLines(JoinLines(lines)), lines);
}

}  // namespace
}  // namespace quillet
