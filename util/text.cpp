/*
 * Cuts, searches, replaces, trims, upper-cases and parses UTF-16 text by code units.
 * Case-insensitive search and comparison both go through UpperUnit and one shared locale; since it
 * maps one unit to exactly one unit, lengths and positions survive upper-casing. The escape
 * functions run a common table through ReplaceAll, one row after another. The trimming views point
 * into the caller's characters, which must outlive them, while the other text results are copies.
 */
#include "util/text.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>
#include <utility>

#include "util/regex.h"

namespace quillet {

Text TextBefore(TextView text, TextView separator) {
  size_t at = text.find(separator);
  return Text(at == TextView::npos ? text : text.substr(0, at));
}

Text TextAfter(TextView text, TextView separator) {
  size_t at = text.find(separator);
  return at == TextView::npos ? Text() : Text(text.substr(at + separator.size()));
}

// Repeated calls walk through the fields: "a,b" gives "a" and leaves "b", then gives "b" and
// leaves nothing. "a," also leaves nothing after "a", so an empty remainder does not tell an empty
// last field from the end.
Text CutField(Text& text, TextView separator) {
  size_t at = text.find(separator);
  if (at == Text::npos) return std::exchange(text, Text());
  Text head = text.substr(0, at);
  text.erase(0, at + separator.size());
  return head;
}

size_t PosNoCase(TextView needle, TextView text) {
  if (needle.empty()) return 0;
  // The index found in the upper-cased copy is valid in `text` too, because upper-casing keeps
  // every unit at its place.
  size_t at = UpperCase(text).find(UpperCase(needle));
  return at == Text::npos ? 0 : at + 1;
}

size_t LastPos(TextView needle, TextView text) {
  if (needle.empty() || text.empty()) return 0;
  size_t at = text.rfind(needle);
  return at == TextView::npos ? 0 : at + 1;
}

namespace {

struct EscapeRow {
  TextView sequence;
  TextView character;
};

// Applied in this order both ways; the stored settings files depend on it.
constexpr EscapeRow kEscapes[] = {
    {u"\\s", u" "}, {u"\\t", u"\t"}, {u"\\n", u"\n"}, {u"\\r", u"\r"}, {u"\\\"", u"\""},
};

}  // namespace

Text DecodeEscapes(TextView text) {
  Text result(text);
  for (const EscapeRow& row : kEscapes) {
    // The search first spares a full copy of the text for each row that does not occur.
    if (result.find(row.sequence) != Text::npos) result = ReplaceAll(result, row.sequence, row.character);
  }
  return result;
}

// No row spoils the work of an earlier one: the sequences inserted hold a backslash and a letter,
// which no row encodes. The quote row does insert a quote, but it is last and ReplaceAll skips
// what it has inserted.
Text EncodeEscapes(TextView text) {
  Text result(text);
  for (const EscapeRow& row : kEscapes) {
    if (result.find(row.character) != Text::npos) result = ReplaceAll(result, row.character, row.sequence);
  }
  return result;
}

Text StripEnds(TextView text) {
  // "/a/" gives "a"; "//" passes IsRegexRule but gives an empty text here, which IsValidRegex then
  // rejects.
  return text.size() < 3 ? Text() : Text(text.substr(1, text.size() - 2));
}

bool IsRegexRule(TextView text) {
  return text.size() > 1 && text.front() == u'/' && text.back() == u'/';
}

bool IsValidRegex(TextView pattern) {
  // PCRE2 accepts an empty pattern, so emptiness needs its own test.
  return !pattern.empty() && Regex::Compiles(pattern);
}

Text ReplaceAll(TextView text, TextView from, TextView to) {
  Text result;
  result.reserve(text.size());
  size_t done = 0;
  // `done` is the end of the last match, so "aaa" with "aa" replaced by "b" gives "ba". An empty
  // `from` would never move it forward and the loop would not end.
  for (size_t at = text.find(from); at != TextView::npos; at = text.find(from, done)) {
    result.append(text.substr(done, at - done)).append(to);
    done = at + from.size();
  }
  result.append(text.substr(done));
  return result;
}

Text UpperAscii(TextView text) {
  Text result(text);
  for (char16_t& c : result) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return result;
}

namespace {

// The C.UTF-8 locale gives the Unicode simple case mapping independent of the user's locale.
// It is made once; null when the system lacks it, and then only ASCII letters are mapped.
locale_t CaseLocale() {
  // Initialised on first use and kept for the life of the process; a failed attempt is remembered
  // as null and not retried.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

char16_t UpperUnit(char16_t c, locale_t locale) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
  // A null locale must not reach towupper_l, and half of a surrogate pair has no case mapping of
  // its own.
  if (!locale || IsSurrogate(c)) return c;
  wint_t upper = towupper_l(static_cast<wint_t>(c), locale);
  // A mapping that leaves the Basic Multilingual Plane cannot be one code unit: keep the original.
  if (upper > 0xFFFF || IsSurrogate(static_cast<char16_t>(upper))) return c;
  return static_cast<char16_t>(upper);
}

}  // namespace

Text UpperCase(TextView text) {
  locale_t locale = CaseLocale();
  Text result(text);
  for (char16_t& c : result) c = UpperUnit(c, locale);
  return result;
}

char16_t UpperCaseUnit(char16_t c) { return UpperUnit(c, CaseLocale()); }

bool EqualsNoCase(TextView a, TextView b) {
  // Texts of different length cannot match, as no mapping here changes the number of units.
  if (a.size() != b.size()) return false;
  locale_t locale = CaseLocale();
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && UpperUnit(a[i], locale) != UpperUnit(b[i], locale)) return false;
  }
  return true;
}

bool IsBlankChar(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }

bool IsBlank(TextView text) {
  for (char16_t c : text) {
    if (!IsBlankChar(c)) return false;
  }
  return true;
}

namespace {

template <class Predicate>
TextView TrimWhere(TextView text, Predicate drop) {
  // The second scan stops at `first`, so a text made up wholly of dropped characters gives an
  // empty view.
  size_t first = 0;
  size_t last = text.size();
  while (first < last && drop(text[first])) ++first;
  while (last > first && drop(text[last - 1])) --last;
  return text.substr(first, last - first);
}

bool IsControlOrSpace(char16_t c) { return c <= u' '; }

}  // namespace

TextView TrimBlankView(TextView text) { return TrimWhere(text, IsBlankChar); }
Text TrimBlank(TextView text) { return Text(TrimBlankView(text)); }

TextView TrimControlsView(TextView text) { return TrimWhere(text, IsControlOrSpace); }
Text TrimControls(TextView text) { return Text(TrimControlsView(text)); }

bool StartsWith(TextView text, TextView prefix) { return text.starts_with(prefix); }

bool EndsWith(TextView text, TextView suffix) { return text.ends_with(suffix); }

namespace {

int DigitValue(char16_t c, int base) {
  // 99 is above both bases, so a non-digit fails the test below just as "a" (10) does in base 10.
  int value = 99;
  if (c >= u'0' && c <= u'9') value = c - u'0';
  else if (c >= u'a' && c <= u'f') value = c - u'a' + 10;
  else if (c >= u'A' && c <= u'F') value = c - u'A' + 10;
  return value < base ? value : -1;
}

// Length of a hexadecimal prefix at the start of `text` ("0x", "0X", "x", "X", "$"), or 0.
size_t HexPrefixLength(TextView text) {
  // A lone leading zero is no prefix, so "010" is read as decimal ten.
  if (text.starts_with(u"0x") || text.starts_with(u"0X")) return 2;
  if (!text.empty() && (text[0] == u'x' || text[0] == u'X' || text[0] == u'$')) return 1;
  return 0;
}

}  // namespace

bool ParseInt(TextView text, int& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = i < text.size() && text[i] == u'-';
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
  size_t prefix = HexPrefixLength(text.substr(i));
  int base = prefix ? 16 : 10;
  i += prefix;
  // Rejects texts with no digits, such as "", "-" or "0x".
  if (i == text.size()) return false;
  // The magnitude may reach 2^31 only for a negative number; stopping there keeps it in range.
  const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
  // Checked after each digit, the magnitude is at most 2^31 before the next multiplication, so 64
  // bits cannot overflow. "2147483648" fails, while "-2147483648" and "-0x80000000" pass.
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    int digit = DigitValue(text[i], base);
    if (digit < 0) return false;
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return false;
  }
  // Negated in 64 bits, where 2^31 still fits, and narrowed only afterwards.
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

}  // namespace quillet
