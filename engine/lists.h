// List numbering and the indentation of list and definition-list lines.
#pragma once

#include "engine/converter.h"

namespace quillet {

// Alphabetic item numbers in lower case: 1 "a" .. 26 "z", 27 "aa" .. 702 "zz", 703 "aaa"
// and on (bijective base 26, as spreadsheet columns count). 0 or less gives "0".
Text LetterNumber(int n);

// Roman item numbers in lower case from the hundreds, tens and units digits of `n`; the
// thousands are not written, so 1000 gives an empty text, and so does 0 or less.
Text RomanNumber(int n);

// ASCII U+0021..U+007E to their full-width forms U+FF01..U+FF5E, a space to U+3000.
Text ToFullWidth(TextView text);

// The nesting that decides how far list, term and description lines are indented:
// open UL/OL plus open DL, each counted up to kMaxListLevels so that absurdly deep
// nesting cannot make every line quadratically long.
int IndentDepth(const RunState& run);

// Appends IndentStr `steps` times to LineBuf; nothing when `steps` is 0 or less.
void AppendIndent(Converter& cv, int steps);

}  // namespace quillet
