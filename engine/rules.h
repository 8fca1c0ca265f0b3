// Replacement rules: literal, or regular expressions written between slashes.
#pragma once

#include <memory>
#include <vector>

#include "util/regex.h"
#include "util/string_list.h"
#include "util/text.h"

namespace quillet {

struct ReplaceRule {
  Text Row;                            // search, tab, replacement (as stored)
  Text Search;
  Text Replacement;
  std::shared_ptr<const Regex> Pattern;  // compiled once, for a regular-expression rule
};

// The enabled, valid rules of one job, in row order; regular expressions compiled once.
class RuleList {
 public:
  RuleList() = default;
  // Appends a row "search<TAB>replacement" unless it is a regular-expression rule whose
  // pattern does not compile (left out silently).
  void AddRow(TextView row);
  bool empty() const { return rules_.empty(); }
  size_t size() const { return rules_.size(); }
  const std::vector<ReplaceRule>& rules() const { return rules_; }
  StringList Rows() const;

 private:
  std::vector<ReplaceRule> rules_;
};

// Applies every rule, in order, to each line from index `from` on.
// Regular expressions match without regard to case; RegexError propagates.
void ApplyRules(StringList& lines, size_t from, const RuleList& rules);

}  // namespace quillet
