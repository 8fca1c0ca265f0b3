#include "engine/tags.h"

namespace quillet {
namespace {

// Compares a token upper-cased (a-z only) with an upper-case ASCII marker, without copying.
bool StartsWithUpper(TextView token, TextView marker) {
  if (token.size() < marker.size()) return false;
  for (size_t i = 0; i < marker.size(); ++i)
    if (UpperAsciiChar(token[i]) != marker[i]) return false;
  return true;
}

bool ContainsUpper(TextView token, TextView marker) {
  if (marker.empty()) return true;
  for (size_t at = 0; at + marker.size() <= token.size(); ++at)
    if (StartsWithUpper(token.substr(at), marker)) return true;
  return false;
}

}  // namespace

void ReadTagName(TextView token, Text& name) {
  name.assign(WrittenTagName(token));
  for (char16_t& c : name) c = UpperAsciiChar(c);
}

Text TagName(TextView token) {
  Text name;
  ReadTagName(token, name);
  return name;
}

// The scanner reads the tag, attribute name and value as runs of consecutive characters,
// so it keeps their bounds and copies only the value it returns.
Text TagAttr(TextView token, TextView element, TextView attr) {
  enum State { kOutside, kElement, kAttrName, kAfterEquals, kValue };
  State state = kOutside;
  size_t tagStart = 0, tagEnd = 0;      // the element name: [tagStart, tagEnd)
  TextView tag, name;
  size_t nameStart = 0, valueStart = 0;
  bool quoted = false;
  for (size_t i = 0; i < token.size(); ++i) {
    const char16_t c = token[i];
    switch (state) {
      case kOutside:
        if (c == u'<') {
          tagStart = tagEnd = i + 1;
          state = kElement;
        }
        break;
      case kElement:
        if (c == u'>') {
          state = kOutside;
        } else if (c == u' ') {
          tag = TrimBlankView(token.substr(tagStart, tagEnd - tagStart));
          nameStart = i + 1;
          state = kAttrName;
        } else {
          tagEnd = i + 1;
        }
        break;
      case kAttrName:
        if (c == u' ') {
          nameStart = i + 1;
        } else if (c == u'>') {
          state = kOutside;
        } else if (c == u'=') {
          name = TrimBlankView(token.substr(nameStart, i - nameStart));
          state = kAfterEquals;
        }
        break;
      case kAfterEquals:
        if (c == u' ') break;
        if (c == u'>') {
          state = kOutside;
        } else {
          quoted = c == u'"';
          valueStart = quoted ? i + 1 : i;
          state = kValue;
        }
        break;
      case kValue:
        if (quoted ? c == u'"' : (c == u' ' || c == u'>')) {
          if (EqualsNoCase(tag, element) && EqualsNoCase(name, attr))
            return Text(token.substr(valueStart, i - valueStart));
          nameStart = i + 1;
          state = c == u'>' ? kOutside : kAttrName;
        }
        break;
    }
  }
  return {};
}

// Whether "|name|" occurs in the list with bars added at both ends where missing, upper-cased;
// a match can only start at a bar, so each bar is tried in place without building the texts.
bool InList(TextView list, TextView name) {
  const bool leadingBar = list.empty() || list.front() != u'|';
  const bool trailingBar = list.empty() || list.back() != u'|';
  const size_t size = list.size() + leadingBar + trailingBar;
  auto at = [&](size_t i) -> char16_t {
    if (leadingBar && i == 0) return u'|';
    const size_t j = i - leadingBar;
    return j < list.size() ? list[j] : u'|';
  };
  for (size_t bar = 0; bar + name.size() + 2 <= size; ++bar) {
    if (at(bar) != u'|') continue;
    size_t k = 0;
    while (k < name.size() && UpperCaseUnit(at(bar + 1 + k)) == UpperCaseUnit(name[k])) ++k;
    if (k == name.size() && at(bar + 1 + k) == u'|') return true;
  }
  return false;
}

bool RangeFilter::Drops(TextView token) {
  const bool tag = token.starts_with(u'<');
  auto containsEnd = [&] { return tag ? ContainsUpper(token, end_) : token.find(end_) != TextView::npos; };
  if (!inRange_) {
    // A text token never starts with "<", and every marker does.
    const bool startsRange = tag ? StartsWithUpper(token, start_) : token.starts_with(start_);
    if (!startsRange) return false;
  }
  inRange_ = !containsEnd();
  return true;
}

void RemoveRanges(std::vector<TextView>& tokens, TextView startMarker, TextView endMarker) {
  RangeFilter filter(startMarker, endMarker);
  std::erase_if(tokens, [&](TextView token) { return filter.Drops(token); });
}

StringList SplitSemicolonList(TextView list) {
  StringList entries;
  if (list.empty()) return entries;
  size_t from = 0;
  for (;;) {
    size_t semi = list.find(u';', from);
    if (semi == TextView::npos) {
      entries.emplace_back(list.substr(from));
      return entries;
    }
    entries.emplace_back(list.substr(from, semi - from));
    from = semi + 1;
  }
}

}  // namespace quillet
