// Block-element helpers used outside the block handlers.
#pragma once

#include <vector>

#include "engine/converter.h"

namespace quillet {

// Appends a rule line built from `rule` (HrLineStr when empty) straight to OutLines.
// `width` in percent ("50%") shortens and places it by `align` ("center" when empty).
void InsertRuleLine(Converter& cv, TextView rule, TextView width, TextView align);

// Deletes from the token list every DIV/SECTION/ARTICLE/NAV/TABLE/UL/OL/DL element whose
// attribute `attr` equals `value` exactly, with its content; a kWhiteSpaceToken stands in
// the place of each.
void DeleteBlocks(std::vector<TextView>& tokens, TextView attr, TextView value);

// A code fence around PRE or XMP in Markdown mode: the opening one before the code, the
// closing one after it, both as long as needed to be longer than every run of backquotes
// inside the code.
void OpenCodeFence(Converter& cv);
void CloseCodeFence(Converter& cv);

}  // namespace quillet
