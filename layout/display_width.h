// Display width: the columns a text takes, counted as its bytes in code page 932.
#pragma once

#include <cstddef>

#include "util/text.h"

namespace quillet {

// Code units of the character at `i`: 2 for a surrogate pair, else 1.
size_t CharUnits(TextView text, size_t i);

// Columns of the character at `i` (see DisplayWidth in engine/converter.h).
int CharColumns(TextView text, size_t i);

}  // namespace quillet
