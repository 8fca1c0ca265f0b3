#include "job/rule_rows.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(BuildRuleList, TickedRowsInOrderWithoutBrokenPatterns) {
  const std::vector<RuleRow> rows = {
      {u"a\tb", true},
      {u"skip\tme", false},
      {u"/colou?r/\tcolor", true},
      {u"/(/\tX", true},          // does not compile: left out silently
      {u"//\tX", true},           // empty pattern: never applies
      {u"/\t|", true},            // a lone slash is a literal
      {u"/x+/\ty", false},
      {u"b\tc", true},
  };
  EXPECT_EQ(BuildRuleList(rows).Rows(), (StringList{u"a\tb", u"/colou?r/\tcolor", u"/\t|", u"b\tc"}));
  EXPECT_TRUE(BuildRuleList({}).empty());
  EXPECT_TRUE(BuildRuleList({{u"a\tb", false}}).empty());
}

}  // namespace
}  // namespace quillet
