// The token list of one document, as views instead of copies.
#pragma once

#include <deque>
#include <vector>

#include "util/text.h"

namespace quillet {

// Tokens are views of the source lines, which must outlive the list, or of texts the
// list keeps itself (a tag joined from several lines, a text whose spaces were collapsed).
// Moving the list keeps every view valid; copying it is not allowed, since the copy's
// views would still point into the original.
class TokenList {
 public:
  TokenList() = default;
  TokenList(TokenList&&) = default;
  TokenList& operator=(TokenList&&) = default;
  TokenList(const TokenList&) = delete;
  TokenList& operator=(const TokenList&) = delete;

  std::vector<TextView> views;

  // Keeps `text` for the life of the list and returns a view of it.
  TextView Keep(Text text) { return kept_.emplace_back(std::move(text)); }
  // Keeps an empty text to be built in place; views of it must be taken after each change.
  Text& KeepNew() { return kept_.emplace_back(); }

 private:
  std::deque<Text> kept_;  // a deque never moves its elements when it grows
};

}  // namespace quillet
