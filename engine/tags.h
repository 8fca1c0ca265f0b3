// Reading tag tokens: element names, attribute values, name lists, token ranges.
#pragma once

#include <vector>

#include "util/string_list.h"
#include "util/text.h"

namespace quillet {

// The element name of a token in upper case (a-z only), up to the first space or ">";
// empty when the token does not start with "<" (a text token).
Text TagName(TextView token);
// The element name as written, without upper-casing: a view of the token.
TextView WrittenTagName(TextView token);
// The same into `name`, reusing its storage (for loops over every token).
void ReadTagName(TextView token, Text& name);
// Whether TagName(token) is not empty / equals `upperName`, without building the name.
bool HasTagName(TextView token);
bool IsTagNamed(TextView token, TextView upperName);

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
