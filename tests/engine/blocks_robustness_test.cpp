// Pathological block, list and table markup: deep nesting, stray end tags, attribute
// values out of range. The checks are on the shape of the output, not its exact text.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/blocks.h"
#include "engine/converter.h"
#include "engine/lists.h"
#include "layout/display_width.h"
#include "util/utf.h"

namespace quillet {
namespace {

Converter WithDefaults() {
  Converter cv;
  static_cast<ConvertSettings&>(cv) = WindowDefaultSettings();
  return cv;
}

StringList Convert(const Text& html, bool markdown = false, int lineWidth = 80) {
  Converter cv = WithDefaults();
  cv.Markdown = markdown;
  cv.LineWidth = lineWidth;
  cv.SourceLines = {html};
  cv.ConvertDocument();
  return cv.OutLines;
}

Text Repeat(TextView unit, int count) {
  Text out;
  for (int i = 0; i < count; ++i) out += unit;
  return out;
}

size_t LongestLine(const StringList& lines) {
  size_t longest = 0;
  for (const Text& line : lines) longest = std::max(longest, line.size());
  return longest;
}

struct Nesting {
  const char16_t* open;
  const char16_t* close;
};

constexpr Nesting kNestings[] = {
    {u"<ul><li>x", u"</ul>"},          {u"<ol type=a><li>x", u"</ol>"},
    {u"<dl><dt>t<dd>x", u"</dl>"},     {u"<blockquote>x", u"</blockquote>"},
    {u"<table><tr><td>x", u"</table>"}, {u"<div align=right>x", u"</div>"},
    {u"<center>x", u"</center>"},      {u"<p align=center>x", u"</p>"},
    {u"<pre>x", u"</pre>"},            {u"<h3>x", u"</h3>"},
};

// After thousands of balanced levels the state is back at the top level, so a final
// paragraph is neither aligned, indented nor quoted.
TEST(BlocksRobustness, ThousandsOfNestedLevelsUnwindCompletely) {
  const int depth = 2000;
  for (const Nesting& nesting : kNestings) {
    for (bool markdown : {false, true}) {
      SCOPED_TRACE(ToUtf8(nesting.open) + (markdown ? " markdown" : ""));
      StringList out = Convert(Repeat(nesting.open, depth) + Repeat(nesting.close, depth) + u"<p>end",
                               markdown);
      ASSERT_GE(out.size(), 2u);
      EXPECT_EQ(out.back(), markdown ? u"end  " : u"end");
    }
  }
}

// Without their end tags the levels stay open to the end of the document.
TEST(BlocksRobustness, UnclosedNestingProducesBoundedLines) {
  for (const Nesting& nesting : kNestings) {
    for (bool markdown : {false, true}) {
      SCOPED_TRACE(ToUtf8(nesting.open) + (markdown ? " markdown" : ""));
      StringList out = Convert(Repeat(nesting.open, 3000), markdown);
      EXPECT_GE(out.size(), 1u);
      // Indentation and quotation marks stop growing at the list level limit; alignment pads
      // within LineWidth.
      EXPECT_LT(LongestLine(out), 500u);
    }
  }
}

TEST(BlocksRobustness, QuotationsNestedBeyondTheLevelLimit) {
  StringList out = Convert(Repeat(u"<blockquote>x", 150), true);
  ASSERT_EQ(out.size(), 151u);
  for (int level = 1; level <= 150; ++level)
    ASSERT_EQ(out[level], Repeat(u">", std::min(level, kMaxListLevels)) + u"x  ") << level;
}

TEST(BlocksRobustness, StrayEndTagsLeaveTheStateUsable) {
  const Text stray = u"</ul></ol></dl></table></div></center></blockquote></p></pre></xmp>"
                     u"</h1></tr></td></caption></section>";
  for (bool markdown : {false, true}) {
    SCOPED_TRACE(markdown ? "markdown" : "text");
    StringList out = Convert(Repeat(stray, 1000) + u"<center><p>x</p></center><ol><li>a</ol>", markdown, 10);
    StringList tail(out.end() - std::min<size_t>(out.size(), 4), out.end());
    if (markdown) {
      // The stray list and quotation ends write blank lines; no quote mark or fence appears,
      // and nothing is centred in Markdown.
      EXPECT_EQ(tail, (StringList{u"x  ", u"", u"1. a", u""}));
      EXPECT_EQ(std::count(out.begin(), out.end(), u"```"), 0);
    } else {
      EXPECT_EQ(out, (StringList{u"", u"    x", u"", u"1. a"}));
    }
  }
}

// Levels beyond the 99 that have their own counter share the deepest slot; the depth
// still counts every level, so the outer list continues where it was.
TEST(BlocksRobustness, ListsNestedBeyondTheLevelLimit) {
  const int levels = 150;
  StringList out = Convert(Repeat(u"<ol><li>x", levels) + Repeat(u"</ol>", levels - 1) + u"<li>y</ol><li>z");
  ASSERT_EQ(out.size(), static_cast<size_t>(levels) + 3);
  EXPECT_EQ(out[0], u"");
  for (int level = 1; level <= levels; ++level) {
    int steps = std::min(level, kMaxListLevels) - 1;
    ASSERT_EQ(out[level], Repeat(u"  ", steps) + u"1. x") << level;
  }
  EXPECT_EQ(out[levels + 1], u"2. y");
  EXPECT_EQ(out[levels + 2], u"z");
}

TEST(BlocksRobustness, OrderedListAttributesOutOfRange) {
  const std::pair<Text, Text> cases[] = {
      {u"<ol start=" + Repeat(u"9", 10000) + u">", u"1. x"},
      {u"<ol start=-99999999999>", u"1. x"},
      {u"<ol start=-2147483648>", u"・x"},
      {u"<ol start=0x7FFFFFFF type=i>", u"dcxlvii. x"},
      {u"<ol type=I" + Repeat(u"x", 100000) + u">", u"I. x"},
      {u"<ol type=\"\U0001F600\">", u"1. x"},
      {u"<ol type=a start=2147483647>", u"fxshrxw. x"},
  };
  for (const auto& [tag, item] : cases) {
    StringList out = Convert(tag + u"<li>x</ol>");
    EXPECT_EQ(out, (StringList{u"", item})) << ToUtf8(tag.substr(0, 40));
  }
}

// Whatever the WIDTH says, the rule holds at least one copy and never more than fit.
TEST(BlocksRobustness, RuleWidthsStayWithinTheLine) {
  const Text widths[] = {u"",     u"%",     u"%%",     u"-5%",          u"0%",          u"50%",
                         u"100%", u"150%",  u"abc%",   u"99999999999%", u"-99999999999%",
                         u"2147483647%",    u"-2147483648%",  u"0x7FFFFFFF%", u"120px"};
  for (int lineWidth : {1, 3, 80, 250}) {
    for (const Text rule : {u"-", u"─", u"-─"}) {
      for (const Text& width : widths) {
        SCOPED_TRACE(ToUtf8(width) + " " + ToUtf8(rule) + " " + std::to_string(lineWidth));
        Converter cv = WithDefaults();
        cv.LineWidth = lineWidth;
        InsertRuleLine(cv, rule, width, u"right");
        ASSERT_EQ(cv.OutLines.size(), 1u);
        const Text& line = cv.OutLines[0];
        Text drawn = line.substr(line.find_first_not_of(u' '));
        size_t copies = drawn.size() / rule.size();
        EXPECT_EQ(drawn, Repeat(rule, static_cast<int>(copies)));
        EXPECT_GE(copies, 1u);
        if (DisplayWidth(rule) <= lineWidth) {
          EXPECT_LE(DisplayWidth(line), lineWidth);
        }
      }
    }
  }
}

TEST(BlocksRobustness, DeletingManyBlocksKeepsEverythingElseInOrder) {
  const int blocks = 20000;
  StringList tokens;
  for (int i = 0; i < blocks; ++i) {
    for (const char16_t* token : {u"<div class=ad>", u"<div>", u"x", u"</div>", u"</div>", u"<p>"})
      tokens.emplace_back(token);
    tokens.push_back(Text(u"keep") + static_cast<char16_t>(u'0' + i % 10));
  }
  std::vector<TextView> views(tokens.begin(), tokens.end());
  DeleteBlocks(views, u"class", u"ad");
  ASSERT_EQ(views.size(), 3u * blocks);
  for (int i = 0; i < blocks; ++i) {
    ASSERT_EQ(views[3 * i], u" ");  // the white space a deleted block leaves
    ASSERT_EQ(views[3 * i + 1], u"<p>");
    ASSERT_EQ(views[3 * i + 2], Text(u"keep") + static_cast<char16_t>(u'0' + i % 10));
  }
}

}  // namespace
}  // namespace quillet
