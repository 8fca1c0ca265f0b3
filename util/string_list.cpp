/*
 * Breaks a text into owned copies of its lines and glues such lists back together; a round trip
 * loses a final line break.
 */
#include "util/string_list.h"

namespace quillet {

StringList SplitLines(TextView text) {
  StringList lines;
  ForEachLine(text, [&](size_t begin, size_t end) { lines.emplace_back(text.substr(begin, end - begin)); });
  return lines;
}

Text JoinLines(const StringList& lines, TextView separator) {
  size_t size = 0;
  // Counts one separator too many, which only makes the reservation slightly generous.
  for (const Text& line : lines) size += line.size() + separator.size();
  Text result;
  result.reserve(size);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) result.append(separator);
    result.append(lines[i]);
  }
  return result;
}

}  // namespace quillet
