/*
 * Splits a rule row at its tab into three texts to draw and derives their columns from the widest
 * search text.
 */
#include "app/window/rule_row_layout.h"

#include <algorithm>

namespace quillet {
namespace {

constexpr int kTextLeft = 4;
constexpr int kTextTop = 2;

}  // namespace

RuleRowTexts RuleRowTextsOf(TextView row) {
  return {u"\"" + TextBefore(row, u"\t") + u"\"", Text(u" → "), u"\"" + TextAfter(row, u"\t") + u"\""};
}

RuleRowColumns RuleColumns(const StringList& rows, int rowLeft, const TextWidth& width) {
  int widest = 0;
  for (const Text& row : rows) widest = std::max(widest, width(TextBefore(row, u"\t")));
  RuleRowColumns columns;
  columns.search = rowLeft + kTextLeft;
  // With rowLeft 0, a widest text of 50 and 15 for the quotes and blank, this gives 69.
  columns.arrow = columns.search + widest + width(u"\"\" ");
  columns.replacement = columns.arrow + width(u" →  ");
  return columns;
}

int RuleTextTop(int rowTop) { return rowTop + kTextTop; }

}  // namespace quillet
