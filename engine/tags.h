// Reading tag tokens: element names, attribute values, name lists, token ranges.
#pragma once

#include "util/string_list.h"
#include "util/text.h"

namespace quillet {

// The element name of a token in upper case (a-z only), up to the first space or ">";
// empty when the token does not start with "<" (a text token).
Text TagName(TextView token);

// The value of attribute `attr` of a tag whose element name equals `element` (both compared
// without regard to case); empty when absent, empty or never closed.
Text TagAttr(TextView token, TextView element, TextView attr);

// Whether `name` is one of the "|"-separated entries of `list`, without regard to case.
bool InList(TextView list, TextView name);

// Deletes every range of tokens from one starting with `startMarker` to the first one
// containing `endMarker`, both included. Tag tokens are compared upper-cased.
void RemoveRanges(StringList& tokens, TextView startMarker, TextView endMarker);

// Splits a ";"-separated list: every piece in order, empty pieces included; "" gives none.
StringList SplitSemicolonList(TextView list);

}  // namespace quillet
