// The ordered list of texts used for documents, output lines, tokens and rule lists.
#pragma once

#include <string>
#include <vector>

#include "util/text.h"
#include "util/text_scan.h"

namespace quillet {

using StringList = std::vector<Text>;

// Splits a text into lines at CR LF, LF or CR. A final line break adds no empty last line;
// an empty text gives no lines.
StringList SplitLines(TextView text);

// Calls `add(begin, end)` with the bounds of each line SplitLines would give, in order,
// without copying them.
template <class Add>
void ForEachLine(TextView text, Add&& add) {
  for (size_t start = 0; start < text.size();) {
    size_t end = FindEither(text, start, u'\r', u'\n');
    if (end == TextView::npos) {
      add(start, text.size());
      return;
    }
    add(start, end);
    if (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
    start = end + 1;
  }
}

// Joins lines with `separator` between them (no separator after the last line).
Text JoinLines(const StringList& lines, TextView separator = u"\r\n");

}  // namespace quillet
