/*
 * Adds ticked rows from first to last; none ticked adds nothing.
 */
#include "job/rule_rows.h"

namespace quillet {

RuleList BuildRuleList(const std::vector<RuleRow>& rows) {
  RuleList rules;
  for (const RuleRow& row : rows) {
    if (row.Ticked) rules.AddRow(row.Row);
  }
  return rules;
}

}  // namespace quillet
