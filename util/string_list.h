// The ordered list of texts used for documents, output lines, tokens and rule lists.
#pragma once

#include <string>
#include <vector>

#include "util/text.h"

namespace quillet {

using StringList = std::vector<Text>;

// Splits a text into lines at CR LF, LF or CR. A final line break adds no empty last line;
// an empty text gives no lines.
StringList SplitLines(TextView text);

// Joins lines with `separator` between them (no separator after the last line).
Text JoinLines(const StringList& lines, TextView separator = u"\r\n");

}  // namespace quillet
