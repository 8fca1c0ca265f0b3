/*
 * Cuts source lines into token views, then runs single stages over the whole list, each replacing
 * the views while the source text stays in place.
 */
#include "engine/tokenizer.h"

namespace quillet {

TokenList CutTokens(const StringList& sourceLines) {
  TokenList tokens;
  for (const Text& line : sourceLines) CutLine(line, [&](TextView token) { tokens.views.push_back(token); });
  return tokens;
}

void RemoveHiddenContent(TokenList& tokens) {
  HiddenContentFilter filter;
  std::erase_if(tokens.views, [&](TextView token) { return filter.Drops(token); });
}

void JoinSplitTags(TokenList& tokens) {
  TagJoiner joiner;
  std::vector<TextView> joined;
  // A token the joiner owns would dangle once the joiner is gone, so the list keeps a copy.
  auto keep = [&](TextView token) { joined.push_back(joiner.Owns(token) ? tokens.Keep(Text(token)) : token); };
  for (TextView token : tokens.views) joiner.Pass(token, keep);
  joiner.Finish(keep);
  // Replaced only now, since the loop above reads the old views.
  tokens.views = std::move(joined);
}

void NormalizeWhiteSpace(TokenList& tokens) {
  SpaceNormalizer normalizer;
  std::vector<TextView> normalized;
  for (TextView token : tokens.views) {
    token = normalizer.Normalize(token);
    // A token normalized to nothing is dropped.
    if (!token.empty()) normalized.push_back(normalizer.Owns(token) ? tokens.Keep(Text(token)) : token);
  }
  tokens.views = std::move(normalized);
}

}  // namespace quillet
