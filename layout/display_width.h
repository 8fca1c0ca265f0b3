// Display width: the columns a text takes, counted as its bytes in code page 932.
#pragma once

#include <cstddef>

#include "util/text.h"

namespace quillet {

// Columns a text takes: its size in bytes in code page 932. One column for U+0000..U+0080,
// U+F8F0..U+F8F3 and half-width katakana U+FF61..U+FF9F; a character with a Japanese
// stand-in (util/stand_ins.h) the columns of its stand-in; two for everything else
// (a surrogate pair counts as one character of two columns).
int DisplayWidth(TextView text);

// Code units of the character at `i`: 2 for a surrogate pair, else 1.
size_t CharUnits(TextView text, size_t i);

// Columns of the character at `i` (see DisplayWidth).
int CharColumns(TextView text, size_t i);

}  // namespace quillet
