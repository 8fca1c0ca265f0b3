// Preparing the token list of a document before the walk.
#pragma once

#include "engine/token_list.h"
#include "util/string_list.h"

namespace quillet {

// The token that stands after the tokens of each source line.
inline constexpr char16_t kLineEndMarker[] = u"</>";

// Cuts source lines into tag and text tokens: a token starting with "<" runs to the first
// ">", a text token runs to the next "<"; every line ends with the line-end marker.
// The tokens are views of `sourceLines`, which must outlive the list.
TokenList CutTokens(const StringList& sourceLines);

// Removes comments and the content of SCRIPT, NOSCRIPT and STYLE.
void RemoveHiddenContent(TokenList& tokens);

// Joins a tag written over several source lines into one token, line breaks as single spaces.
void JoinSplitTags(TokenList& tokens);

// Trims tags and text tokens and collapses runs of spaces in text, leaving PRE and XMP
// content as written; empty text tokens are deleted.
void NormalizeWhiteSpace(TokenList& tokens);

}  // namespace quillet
