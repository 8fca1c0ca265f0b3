// The preparation of a document's tokens as whole-list steps, each one stage of the
// token pipeline (token_filters.h) run over a token list. The converter chains the stages
// without a list; these serve where a list is wanted, and show each stage on its own.
#pragma once

#include "engine/token_filters.h"
#include "engine/token_list.h"
#include "util/string_list.h"

namespace quillet {

// Cuts source lines into tag and text tokens, each line's followed by the line-end marker.
// The tokens are views of `sourceLines`, which must outlive the list.
TokenList CutTokens(const StringList& sourceLines);

// Removes comments and the content of SCRIPT, NOSCRIPT and STYLE.
void RemoveHiddenContent(TokenList& tokens);

// Joins a tag written over several source lines into one token, line breaks as single spaces.
void JoinSplitTags(TokenList& tokens);

// Trims tags, and text tokens down to one white-space character at each end that had any;
// collapses runs of spaces in text; leaves PRE and XMP content as written.
void NormalizeWhiteSpace(TokenList& tokens);

}  // namespace quillet
