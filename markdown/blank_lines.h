// The limit on empty lines in a row in Markdown, applied to a whole run's output at its end.
#pragma once

#include <cstddef>

#include "util/string_list.h"

namespace quillet {

// Keeps at most `limit` empty lines in a row among lines[start, end), the extra space
// written as paragraphs of a no-break space (blank_lines.cpp tells how).
void LimitMarkdownBlankLines(StringList& lines, size_t start, int limit);

}  // namespace quillet
