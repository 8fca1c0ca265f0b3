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

// Text tokens lose characters up to U+0020 at both ends, and runs of spaces become one.
// Most texts have no run of spaces and stay views of the source.
TextView SpaceNormalizer::NormalizeText(TextView token) {
  const TextView trimmed = TrimControlsView(token);
  if (!HasDoubled(trimmed, u' ')) return trimmed;
  collapsed_.clear();
  for (char16_t c : trimmed)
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
