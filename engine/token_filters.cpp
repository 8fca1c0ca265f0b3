#include "engine/token_filters.h"

namespace quillet {

TextView SpaceNormalizer::Normalize(TextView token) {
  if (inPre_) {
    if (IsTagNamed(token, u"/PRE")) inPre_ = false;
    return token;
  }
  if (inXmp_) {
    if (IsTagNamed(token, u"/XMP")) inXmp_ = false;
    return token;
  }
  if (!HasTagName(token)) return NormalizeText(token);
  if (IsTagNamed(token, u"PRE")) inPre_ = true;  // named before trimming, as written
  if (IsTagNamed(token, u"XMP")) inXmp_ = true;
  return TrimControlsView(token);
}

// Characters up to U+0020 at either end of a text token stand for white space; one of them
// stays at each end that had any, and runs of spaces inside become one. Most texts have no
// run of spaces and stay views of the source.
TextView SpaceNormalizer::NormalizeText(TextView token) {
  size_t first = 0;
  size_t last = token.size();
  while (first < last && token[first] <= u' ') ++first;
  while (last > first && token[last - 1] <= u' ') --last;
  if (first == last) return token.substr(0, 1);
  if (first > 0) --first;
  if (last < token.size()) ++last;
  const TextView kept = token.substr(first, last - first);
  if (!HasDoubled(kept, u' ')) return kept;
  collapsed_.clear();
  for (char16_t c : kept)
    if (!(c == u' ' && !collapsed_.empty() && collapsed_.back() == u' ')) collapsed_ += c;
  return collapsed_;
}

bool BlockDeleter::Drops(TextView token) {
  ReadTagName(token, name_);
  if (!deleting_) {
    if (name_.empty() || !InList(u"DIV|SECTION|ARTICLE|NAV|TABLE|UL|OL|DL", name_) ||
        TagAttr(token, name_, attr_) != value_)
      return false;
    deleting_ = true;
    element_ = name_;
    depth_ = 1;
    return true;
  }
  const bool isEnd = name_.starts_with(u'/');
  if (EqualsNoCase(isEnd ? TextView(name_).substr(1) : TextView(name_), element_)) depth_ += isEnd ? -1 : 1;
  if (depth_ == 0) deleting_ = false;
  return true;
}

TokenPipeline::TokenPipeline(const ConvertSettings& settings) {
  for (const Text& value : SplitSemicolonList(settings.DelBlkCls)) deleters_.emplace_back(u"class", value);
  for (const Text& value : SplitSemicolonList(settings.DelBlkId)) deleters_.emplace_back(u"id", value);
}

}  // namespace quillet
