#include "engine/references.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/converter.h"

namespace quillet {

namespace {

struct NamedReference {
  std::u16string_view name;
  int codePoint;
};

constexpr NamedReference kNamedReferences[] = {
#include "engine/entities.inc"
};

// Sorted by name at compile time, so a name is found by binary search.
constexpr auto kNamesSorted = [] {
  std::array<NamedReference, std::size(kNamedReferences)> sorted{};
  std::copy(std::begin(kNamedReferences), std::end(kNamedReferences), sorted.begin());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return sorted;
}();

constexpr size_t kLongestName = [] {
  size_t longest = 0;
  for (const NamedReference& row : kNamedReferences) longest = std::max(longest, row.name.size());
  return longest;
}();

// Texts written for the narrow Japanese output encodings instead of characters they lack.
// Only these exact decimal spellings are replaced.
struct NarrowRow {
  std::u16string_view digits;
  std::u16string_view replacement;
};

constexpr NarrowRow kNarrowRows[] = {
    {u"160", u" "}, {u"169", u"(c)"}, {u"174", u"(R)"},  {u"8194", u" "},
    {u"8195", u"\u3000"}, {u"8211", u"-"}, {u"8212", u"\uFF0D"},
};

bool IsNameChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Code point of a named reference (case-sensitive), or 0 when the name is unknown.
// "lt" and "gt" count only outside Markdown mode, where they must stay as written.
int CodePointOf(std::u16string_view name, bool markdown) {
  if (!markdown && name == u"lt") return '<';
  if (!markdown && name == u"gt") return '>';
  auto row = std::lower_bound(kNamesSorted.begin(), kNamesSorted.end(), name,
                              [](const NamedReference& r, std::u16string_view n) { return r.name < n; });
  return row != kNamesSorted.end() && row->name == name ? row->codePoint : 0;
}

void AppendNumericReference(Text& out, int codePoint) {
  char16_t digits[12];
  int count = 0;
  for (; codePoint > 0; codePoint /= 10) digits[count++] = static_cast<char16_t>(u'0' + codePoint % 10);
  out.append(u"&#");
  while (count > 0) out.push_back(digits[--count]);
  out.push_back(u';');
}

// The body of a reference at `at` ("&" + body + ";") when its characters all satisfy
// `allowed` and it is at most `longest` long; empty otherwise.
template <class Allowed>
std::u16string_view ReferenceBody(TextView text, size_t at, size_t first, size_t longest, Allowed allowed) {
  size_t end = at + first;
  size_t limit = std::min(text.size(), end + longest + 1);
  while (end < limit && allowed(text[end])) ++end;
  if (end == at + first || end >= text.size() || text[end] != u';') return {};
  return text.substr(at + first, end - at - first);
}

// Named references become decimal ones ("&nbsp;" -> "&#160;"). No reference can match
// inside another, so one left-to-right pass gives the same text as replacing each name
// in turn over the whole text.
Text NamesToNumbers(TextView text, bool markdown) {
  Text out;
  out.reserve(text.size() + text.size() / 8);
  size_t done = 0;
  for (size_t at = text.find(u'&'); at != TextView::npos; at = text.find(u'&', at + 1)) {
    std::u16string_view name = ReferenceBody(text, at, 1, kLongestName, IsNameChar);
    int codePoint = name.empty() ? 0 : CodePointOf(name, markdown);
    if (codePoint == 0) continue;
    out.append(text.substr(done, at - done));
    AppendNumericReference(out, codePoint);
    done = at + name.size() + 2;
    at = done - 1;
  }
  out.append(text.substr(done));
  return out;
}

std::u16string_view NarrowReplacement(std::u16string_view digits) {
  for (const NarrowRow& row : kNarrowRows) {
    if (row.digits == digits) return row.replacement;
  }
  return {};
}

// The decimal references of a few typographic characters become plain text, in one pass.
Text NarrowTypography(TextView text) {
  Text out;
  out.reserve(text.size());
  size_t done = 0;
  for (size_t at = text.find(u"&#"); at != TextView::npos; at = text.find(u"&#", at + 1)) {
    std::u16string_view digits = ReferenceBody(text, at, 2, 4, IsDigit);
    std::u16string_view replacement = digits.empty() ? std::u16string_view() : NarrowReplacement(digits);
    if (replacement.empty()) continue;
    out.append(text.substr(done, at - done)).append(replacement);
    done = at + digits.size() + 3;
    at = done - 1;
  }
  out.append(text.substr(done));
  return out;
}

bool IsUnicodeCodePage(int codePage) {
  return codePage == 1200 || codePage == 1201 || codePage == 65000 || codePage == 65001;
}

// The character a numeric reference stands for: one UTF-16 code unit from 32 to 65534,
// "?" for every other value and for text that is not a number.
char16_t NumericCharacter(TextView digits) {
  int value = 0;
  if (!ParseInt(digits, value)) value = 0;
  return value >= 32 && value <= 65534 ? static_cast<char16_t>(value) : u'?';
}

// "&#" up to the next ";" is read as a number, whatever lies between; an "&" starts over.
// The inserted character is not examined again, so "&#38;" followed by "#60;" stays "&#60;".
Text NumbersToCharacters(TextView text) {
  enum class State { kText, kAmpersand, kNumber };
  Text out;
  out.reserve(text.size());
  State state = State::kText;
  size_t ampersandInOut = 0;
  size_t digitsStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'&') {
      state = State::kAmpersand;
      ampersandInOut = out.size();
    } else if (state == State::kAmpersand) {
      if (c == u'#') digitsStart = i + 1;
      state = c == u'#' ? State::kNumber : State::kText;
    } else if (state == State::kNumber && c == u';') {
      out.resize(ampersandInOut);
      out.push_back(NumericCharacter(text.substr(digitsStart, i - digitsStart)));
      state = State::kText;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace

Text DecodeEntities(TextView text, bool markdown, int outputCodePage) {
  if (text.find(u'&') == TextView::npos) return Text(text);
  Text t = NamesToNumbers(text, markdown);
  if (!IsUnicodeCodePage(outputCodePage)) t = NarrowTypography(t);
  if (t.find(u'&') != Text::npos) t = NumbersToCharacters(t);
  return t.find(u"&amp;") == Text::npos ? t : ReplaceAll(t, u"&amp;", u"&");
}

Text DecodeEntities(const Converter& cv, TextView text) {
  return DecodeEntities(text, cv.Markdown, cv.OutputCodePage);
}

}  // namespace quillet
