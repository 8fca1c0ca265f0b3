// Building the rule list and applying it where fixtures cannot reach: the rows kept, a
// pattern whose matching explodes, subjects that are not valid UTF-16.
#include "engine/rules.h"

#include <gtest/gtest.h>

#include "engine/converter.h"

namespace quillet {
namespace {

RuleList MakeRules(std::initializer_list<TextView> rows) {
  RuleList rules;
  for (TextView row : rows) rules.AddRow(row);
  return rules;
}

TEST(RuleList, KeepsLiteralsAndPatternsThatCompileInRowOrder) {
  const RuleList rules = MakeRules({
      u"/(/\tX",        // does not compile: left out
      u"a\tb",          // literal
      u"//\tX",         // empty pattern: never applies, left out
      u"/\t|",          // a lone slash is a literal
      u"/A+(b)/\t$1",   // pattern
      u"\tX",           // literal with an empty search
      u"abc",           // no tab: empty replacement
      u"/x/y/\tz",      // pattern "x/y"
      u"/[z/\tX",       // does not compile
  });
  EXPECT_EQ(rules.Rows(), (StringList{u"a\tb", u"/\t|", u"/A+(b)/\t$1", u"\tX", u"abc", u"/x/y/\tz"}));
  ASSERT_EQ(rules.size(), 6u);
  EXPECT_EQ(rules.rules()[4].Search, u"abc");
  EXPECT_EQ(rules.rules()[4].Replacement, u"");
  EXPECT_TRUE(rules.rules()[2].Pattern);
  EXPECT_FALSE(rules.rules()[1].Pattern);
}

TEST(ApplyRules, ChangesOnlyTheLinesFromTheGivenIndex) {
  StringList lines{u"colour", u"Colour", u"ax/yb"};
  ApplyRules(lines, 1, MakeRules({u"/colou?r/\tcolor", u"/x/y/\t-"}));
  EXPECT_EQ(lines, (StringList{u"colour", u"color", u"a-b"}));
}

// Lone surrogates come from numeric references such as "&#55357;"; matching must go on
// around them instead of failing on invalid UTF-16.
TEST(ApplyRules, WorksAroundLoneSurrogates) {
  const Text high(1, char16_t(0xD83D));
  const Text low(1, char16_t(0xDE00));
  StringList lines{u"a" + high + u"Colour" + low, low + u"x" + high};
  ApplyRules(lines, 0, MakeRules({u"/colou?r/\tcolor", u"/X/\ty"}));
  EXPECT_EQ(lines, (StringList{u"a" + high + u"color" + low, low + u"y" + high}));
}

// "(a+)+$" against many "a" and a final "b" backtracks exponentially: the match limit
// must end it with an error the job can report, not a hang or a stack overflow.
TEST(ApplyRules, ExplodingPatternRaisesRegexErrorThroughTheConverter) {
  Converter cv;
  cv.SourceLines = {u"<p>short line</p>", Text(5000, u'a') + u"b"};
  const RuleList rules = MakeRules({u"/(a+)+$/\tX"});
  EXPECT_THROW(cv.ConvertDocument(&rules), RegexError);
}

}  // namespace
}  // namespace quillet
