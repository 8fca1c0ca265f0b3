// The replacement rules of one job, taken from the rows of the window's rule list.
#pragma once

#include <vector>

#include "engine/rules.h"
#include "util/text.h"

namespace quillet {

// One row of the rule list: "search<TAB>replacement" and its tick.
struct RuleRow {
  Text Row;
  bool Ticked = false;

  bool operator==(const RuleRow&) const = default;
};

// The ticked rows in order; a regular-expression rule whose pattern does not compile (or is
// empty) is left out silently.
RuleList BuildRuleList(const std::vector<RuleRow>& rows);

}  // namespace quillet
