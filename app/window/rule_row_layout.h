// How a row of the replacement-rule list is drawn: the search text in quotes, an arrow, and
// the replacement text in quotes, with the arrows and replacements of all rows in columns.
#pragma once

#include <functional>

#include "util/string_list.h"
#include "util/text.h"

namespace quillet {

// The three texts of a rule row "search<TAB>replacement".
struct RuleRowTexts {
  Text search;       // "\"search\""
  Text arrow;        // " → "
  Text replacement;  // "\"replacement\""
};
RuleRowTexts RuleRowTextsOf(TextView row);

// The x of each text, for a row whose left edge is `rowLeft`, given the width of a text in
// the list's font. The arrow column lies past the widest search text of all `rows` (measured
// without its quotes) plus the width of two quotes and a blank; the replacement column past
// the width of " →  ".
struct RuleRowColumns {
  int search = 0, arrow = 0, replacement = 0;
};
using TextWidth = std::function<int(TextView)>;
RuleRowColumns RuleColumns(const StringList& rows, int rowLeft, const TextWidth& width);

// The text's top inside a row whose top is `rowTop`.
int RuleTextTop(int rowTop);

}  // namespace quillet
