#include "engine/tags.h"

namespace quillet {
namespace {

char16_t UpperAsciiChar(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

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

Text TagName(TextView token) {
  if (token.empty() || token[0] != u'<') return {};
  size_t end = token.find_first_of(u" >", 1);
  if (end == TextView::npos) end = token.size();
  Text name(token.substr(1, end - 1));
  for (char16_t& c : name) c = UpperAsciiChar(c);
  return name;
}

Text TagAttr(TextView token, TextView element, TextView attr) {
  enum State { kOutside, kElement, kAttrName, kAfterEquals, kValue };
  State state = kOutside;
  Text tag, name, value;
  bool quoted = false;
  for (char16_t c : token) {
    switch (state) {
      case kOutside:
        if (c == u'<') {
          tag.clear();
          state = kElement;
        }
        break;
      case kElement:
        if (c == u'>') {
          state = kOutside;
        } else if (c == u' ') {
          tag = TrimBlank(tag);
          name.clear();
          state = kAttrName;
        } else {
          tag += c;
        }
        break;
      case kAttrName:
        if (c == u' ') {
          name.clear();
        } else if (c == u'>') {
          state = kOutside;
        } else if (c == u'=') {
          name = TrimBlank(name);
          state = kAfterEquals;
        } else {
          name += c;
        }
        break;
      case kAfterEquals:
        if (c == u' ') break;
        if (c == u'>') {
          state = kOutside;
        } else {
          quoted = c == u'"';
          value = quoted ? Text() : Text(1, c);
          state = kValue;
        }
        break;
      case kValue:
        if (quoted ? c == u'"' : (c == u' ' || c == u'>')) {
          if (EqualsNoCase(tag, element) && EqualsNoCase(name, attr)) return value;
          name.clear();
          state = c == u'>' ? kOutside : kAttrName;
        } else {
          value += c;
        }
        break;
    }
  }
  return {};
}

bool InList(TextView list, TextView name) {
  Text bars;
  bars.reserve(list.size() + 2);
  if (list.empty() || list.front() != u'|') bars += u'|';
  bars += list;
  if (list.empty() || list.back() != u'|') bars += u'|';
  Text needle = u"|" + Text(name) + u"|";
  return UpperCase(bars).find(UpperCase(needle)) != Text::npos;
}

void RemoveRanges(StringList& tokens, TextView startMarker, TextView endMarker) {
  // Markers are upper-case ASCII; tag tokens are compared upper-cased, text tokens as written.
  auto startsWith = [&](const Text& t) {
    return t.starts_with(u'<') ? StartsWithUpper(t, startMarker) : t.starts_with(startMarker);
  };
  auto contains = [&](const Text& t) {
    return t.starts_with(u'<') ? ContainsUpper(t, endMarker) : t.find(endMarker) != Text::npos;
  };
  bool inRange = false;
  size_t kept = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    Text& token = tokens[i];
    if (inRange) {
      inRange = !contains(token);
    } else if (startsWith(token)) {
      inRange = !contains(token);
    } else {
      if (kept != i) tokens[kept] = std::move(token);
      ++kept;
    }
  }
  tokens.resize(kept);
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
