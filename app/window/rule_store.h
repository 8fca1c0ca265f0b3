// The replacement rules in a settings file: section "Replace", rule n (from 1) under the keys
// "FromStr"n and "ToStr"n (each enclosed in double quotes, so surrounding blanks survive) and
// "Enabled"n ("1" or "0").
#pragma once

#include "app/window/controls.h"

namespace quillet {

class IniStore;

// Replaces the rows of `list` ("search<TAB>replacement", ticked when enabled) by the stored
// rules, reading rule 1, 2, ... up to the first one without a search text.
void LoadRules(const IniStore& store, CheckListControl& list);

// Erases the section and writes the rows again in list order. A row with an empty search
// text is left out: stored, it would end the list for the next load and take every rule
// after it along; it never changes any text anyway.
void SaveRules(IniStore& store, const CheckListControl& list);

}  // namespace quillet
