// Plain stand-ins for a few typographic characters that the Japanese code pages (Shift_JIS,
// EUC-JP, ISO-2022-JP) lack: what a text written in one of them holds in their place.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillet {

// Whether `c` lies in the ranges that hold the characters with stand-ins (a quick test
// before JapaneseStandIn).
constexpr bool MayHaveJapaneseStandIn(char16_t c) {
  return (c >= 0xA0 && c <= 0xAE) || (c >= 0x2002 && c <= 0x2014);
}

// The stand-in of `c`, or empty when it has none.
constexpr std::u16string_view JapaneseStandIn(char16_t c) {
  switch (c) {
    case u'\u00A0': return u" ";       // no-break space
    case u'\u00A9': return u"(c)";     // copyright sign
    case u'\u00AE': return u"(R)";     // registered sign
    case u'\u2002': return u" ";       // en space
    case u'\u2003': return u"\u3000";  // em space: the ideographic space
    case u'\u2013': return u"-";       // en dash
    case u'\u2014': return u"\uFF0D";  // em dash: the full-width hyphen-minus
    default: return {};
  }
}

// Position of the first character at or after `from` that has a stand-in; npos when there is
// none. Eight code units are looked at a time, so a text without them costs little.
size_t FindJapaneseStandIn(std::u16string_view text, size_t from);

}  // namespace quillet
