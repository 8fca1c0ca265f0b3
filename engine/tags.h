// Reading tag tokens: element names, attribute values, name lists, token ranges.
#pragma once

#include <vector>

#include "util/string_list.h"
#include "util/text.h"

namespace quillet {

// Element names are upper-cased by their letters a-z alone.
inline char16_t UpperAsciiChar(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

// The element name of a token in upper case (a-z only), up to the first space or ">";
// empty when the token does not start with "<" (a text token).
Text TagName(TextView token);
// The element name as written, without upper-casing: a view of the token.
// (This and the two tests below run for every token: they are inline.)
inline TextView WrittenTagName(TextView token) {
  if (token.empty() || token[0] != u'<') return {};
  size_t end = 1;
  while (end < token.size() && token[end] != u' ' && token[end] != u'>') ++end;
  return token.substr(1, end - 1);
}
// The same into `name`, reusing its storage (for loops over every token).
void ReadTagName(TextView token, Text& name);
// Whether TagName(token) is not empty / equals `upperName`, without building the name.
inline bool HasTagName(TextView token) {
  return token.size() > 1 && token[0] == u'<' && token[1] != u' ' && token[1] != u'>';
}
inline bool IsTagNamed(TextView token, TextView upperName) {
  const size_t end = upperName.size() + 1;
  if (token.size() < end || token[0] != u'<') return false;
  if (token.size() > end && token[end] != u' ' && token[end] != u'>') return false;
  for (size_t i = 0; i < upperName.size(); ++i)
    if (UpperAsciiChar(token[i + 1]) != upperName[i]) return false;
  return true;
}

// The value of attribute `attr` of a tag whose element name equals `element` (both compared
// without regard to case); empty when absent, empty or never closed.
Text TagAttr(TextView token, TextView element, TextView attr);

// Whether `name` is one of the "|"-separated entries of `list`, without regard to case.
bool InList(TextView list, TextView name);

// Picks out, one token at a time, every range of tokens from one starting with
// `startMarker` to the first one containing `endMarker`, both included. Markers are
// upper-case ASCII; tag tokens are compared upper-cased, text tokens as written.
// Filters chain: a later one sees only the tokens the earlier ones kept.
class RangeFilter {
 public:
  RangeFilter(TextView startMarker, TextView endMarker) : start_(startMarker), end_(endMarker) {}
  // True when `token` belongs to a range (the filter takes it out).
  bool Drops(TextView token);
  // Whether a range is open, so that the next token belongs to it.
  bool InRange() const { return inRange_; }

 private:
  TextView start_;
  TextView end_;
  bool inRange_ = false;
};

// Deletes every range of tokens RangeFilter picks out.
void RemoveRanges(std::vector<TextView>& tokens, TextView startMarker, TextView endMarker);

// Splits a ";"-separated list: every piece in order, empty pieces included; "" gives none.
StringList SplitSemicolonList(TextView list);

}  // namespace quillet
