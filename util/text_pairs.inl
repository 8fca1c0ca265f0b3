// Template part of util/text.h.
#pragma once

namespace quillet {

template <class Rows>
Text ApplyPairs(TextView text, const Rows& pairs) {
  Text result(text);
  for (const auto& row : pairs) {
    TextView line(row);
    size_t tab = line.find(u'\t');
    TextView search = line.substr(0, tab);
    TextView replacement = tab == TextView::npos ? TextView() : line.substr(tab + 1);
    if (search.empty() || result.find(search) == Text::npos) continue;
    result = ReplaceAll(result, search, replacement);
  }
  return result;
}

}  // namespace quillet
