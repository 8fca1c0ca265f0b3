#include "util/string_list.h"

namespace quillet {

StringList SplitLines(TextView text) {
  StringList lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

Text JoinLines(const StringList& lines, TextView separator) {
  size_t size = 0;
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
