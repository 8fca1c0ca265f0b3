// Fast searches for one of a few code units, for the passes that read every character of
// a document. On x86-64 they compare eight code units at a time.
#pragma once

#include <cstddef>
#include <string_view>

#include "util/text.h"

namespace quillet {

// Position of the first `a` or `b` at or after `from`; TextView::npos when there is none.
size_t FindEither(TextView text, size_t from, char16_t a, char16_t b);

// Position of the first `c` at or after `from`; TextView::npos when there is none.
inline size_t FindUnit(TextView text, size_t from, char16_t c) { return FindEither(text, from, c, c); }

// Position of the first byte `a` or `b` at or after `from`; std::string_view::npos when
// there is none.
size_t FindEitherByte(std::string_view bytes, size_t from, char a, char b);

// Whether `c` occurs twice in a row somewhere in `text`.
bool HasDoubled(TextView text, char16_t c);

}  // namespace quillet
