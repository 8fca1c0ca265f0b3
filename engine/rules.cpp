// Replacement rules: each rule rewrites every body line of a document, literally or, for a
// search text written between slashes, as a caseless regular expression.
#include "engine/rules.h"

namespace quillet {
namespace {

constexpr TextView kTab = u"\t";

// Compiles the pattern of a regular-expression rule; null when it is empty or does not compile.
std::shared_ptr<const Regex> CompileRule(TextView search) {
  const Text pattern = StripEnds(search);
  if (pattern.empty()) return nullptr;
  try {
    return std::make_shared<const Regex>(pattern, Regex::kCaseless);
  } catch (const RegexError&) {
    return nullptr;
  }
}

Text ApplyRule(const ReplaceRule& rule, const Text& line) {
  if (rule.Pattern) return rule.Pattern->ReplaceAll(line, rule.Replacement);
  if (rule.Search.empty()) return line;
  return ReplaceAll(line, rule.Search, rule.Replacement);
}

}  // namespace

void RuleList::AddRow(TextView row) {
  ReplaceRule rule{Text(row), TextBefore(row, kTab), TextAfter(row, kTab), nullptr};
  if (IsRegexRule(rule.Search)) {
    rule.Pattern = CompileRule(rule.Search);
    // An empty pattern ("//") or one that does not compile never applies: leave it out.
    if (!rule.Pattern) return;
  }
  rules_.push_back(std::move(rule));
}

StringList RuleList::Rows() const {
  StringList rows;
  rows.reserve(rules_.size());
  for (const ReplaceRule& rule : rules_) rows.push_back(rule.Row);
  return rows;
}

// Each line sees the rules in list order, each working on the previous one's result;
// a pattern therefore never matches across two lines.
void ApplyRules(StringList& lines, size_t from, const RuleList& rules) {
  for (size_t i = from; i < lines.size(); ++i) {
    for (const ReplaceRule& rule : rules.rules()) lines[i] = ApplyRule(rule, lines[i]);
  }
}

}  // namespace quillet
