// UL, OL, LI, DL, DT, DD: list items become lines that start with indentation and a
// mark or number; definition lists get indentation only.
#include "engine/lists.h"

#include <algorithm>
#include <array>
#include <climits>

#include "engine/handlers.h"
#include "engine/tags.h"

namespace quillet {

namespace {

// ListCounters / ListStyles slot of a nesting level. The arrays hold kMaxListLevels
// levels; every level deeper than that shares the slot of the deepest one, so such a
// list reuses (and overwrites) the counter and style of level kMaxListLevels. ListDepth
// itself keeps counting, so the end tags still close the right number of levels.
size_t LevelSlot(int depth) { return static_cast<size_t>(std::clamp(depth, 0, kMaxListLevels)); }

// The blank line before an outermost list: after a heading with NoPostHdr it is
// suppressed, except in Markdown mode, where a list needs it to be recognised.
void BlankBeforeOutermost(Converter& cv, int depth) {
  if (depth == 0 && (!cv.Run.SkipBlank || cv.Markdown)) cv.WriteBlankLine();
}

Text DecimalNumber(int n) {
  std::string digits = std::to_string(n);
  return Text(digits.begin(), digits.end());
}

Text UpperLetters(Text text) {
  for (char16_t& c : text) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return text;
}

// The number `n` in the style of an OL's TYPE character; unknown styles count in decimal.
Text StyledNumber(int n, char16_t style) {
  switch (style) {
    case u'a': return LetterNumber(n);
    case u'A': return UpperLetters(LetterNumber(n));
    case u'i': return RomanNumber(n);
    case u'I': return UpperLetters(RomanNumber(n));
    default: return DecimalNumber(n);
  }
}

// START of an OL: 1 when absent or not a 32-bit integer.
int StartNumber(TextView token, TextView name) {
  int start = 1;
  if (!ParseInt(TagAttr(token, name, u"START"), start)) start = 1;
  return start;
}

// TYPE of an OL: only its first character counts; "1" when absent or empty.
char16_t NumberStyle(TextView token, TextView name) {
  Text type = TagAttr(token, name, u"TYPE");
  return type.empty() ? u'1' : type.front();
}

void OpenList(Converter& cv, int counter, char16_t style) {
  cv.FlushLine();
  BlankBeforeOutermost(cv, cv.Run.ListDepth);
  ++cv.Run.ListDepth;
  size_t slot = LevelSlot(cv.Run.ListDepth);
  cv.Run.ListCounters[slot] = counter;
  cv.Run.ListStyles[slot] = style;
  cv.Run.SkipBlank = false;
}

void HandleUl(Converter& cv, TextView, TextView) { OpenList(cv, -1, u'1'); }

void HandleOl(Converter& cv, TextView token, TextView name) {
  OpenList(cv, StartNumber(token, name), NumberStyle(token, name));
}

// Whether list items are Markdown containers: their blocks stay inside them, indented to
// the item's text. Inside a pipe table's cell an item is one line of the cell.
bool ItemsAreContainers(const Converter& cv) { return cv.Markdown && !cv.InPipeCell(); }

// Either end tag closes the innermost list of whatever kind; a stray one resets the depth.
// In Markdown mode a blank line follows every list, so that text after a nested list is
// read as the outer item's again, not as the nested item's.
void HandleListEnd(Converter& cv, TextView, TextView) {
  cv.FlushLine();
  if (ItemsAreContainers(cv)) cv.Run.Containers.CloseItems(std::max(1, cv.Run.ListDepth), cv);
  if (cv.Run.ListDepth >= 2) {
    if (cv.Markdown) cv.WriteBlankLine();
    --cv.Run.ListDepth;
    return;
  }
  cv.Run.ListDepth = 0;
  if (cv.Markdown) cv.WriteBlankLine();
}

// The mark of the next item at the current level. A counter of 0 or less (UL, or an OL
// started at 0 or below) gives UlMarkStr every time; a number advances the counter, which
// stays at INT_MAX once there rather than overflowing.
Text NextItemMark(Converter& cv) {
  size_t slot = LevelSlot(cv.Run.ListDepth);
  int counter = cv.Run.ListCounters[slot];
  if (counter <= 0) return cv.UlMarkStr;
  cv.Run.ListCounters[slot] = counter == INT_MAX ? INT_MAX : counter + 1;
  // Markdown numbers items in decimal only: "a." or "iv." would be no list item there.
  const char16_t style = cv.Markdown ? u'1' : cv.Run.ListStyles[slot];
  Text number = StyledNumber(counter, style) + u".";
  return cv.ZenNumber ? ToFullWidth(number) : number + u" ";
}

void HandleLi(Converter& cv, TextView, TextView) {
  cv.FlushLine();
  if (cv.Run.ListDepth == 0) return;
  if (ItemsAreContainers(cv)) {
    cv.Run.Containers.CloseItems(cv.Run.ListDepth, cv);
    cv.Run.Containers.OpenItem(NextItemMark(cv), cv.Run.ListDepth);
    cv.Run.Glue = true;
    return;
  }
  AppendIndent(cv, IndentDepth(cv.Run) - 1);
  cv.LineBuf += NextItemMark(cv);
  cv.Run.Glue = true;
}

void HandleDl(Converter& cv, TextView, TextView) {
  cv.FlushLine();
  BlankBeforeOutermost(cv, cv.Run.DefDepth);
  ++cv.Run.DefDepth;
  cv.Run.SkipBlank = false;
}

void HandleDlEnd(Converter& cv, TextView, TextView) {
  cv.FlushLine();
  cv.Run.DefDepth = std::max(0, cv.Run.DefDepth - 1);
}

// A term stands one step left of the descriptions at the same depth.
// In Markdown mode indentation would make code of the lines: terms and descriptions are
// lines of their own there, inside the list item around them.
void HandleDt(Converter& cv, TextView, TextView) {
  cv.FlushLine();
  if (cv.Run.DefDepth > 0 && !cv.Markdown) AppendIndent(cv, IndentDepth(cv.Run) - 2);
}

// Outside a DL a DD is ignored entirely; it does not even end the line.
void HandleDd(Converter& cv, TextView, TextView) {
  if (cv.Run.DefDepth <= 0) return;
  cv.FlushLine();
  if (!cv.Markdown) AppendIndent(cv, IndentDepth(cv.Run) - 1);
}

constexpr std::array kListHandlers{
    HandlerEntry{u"UL", HandleUl},       HandlerEntry{u"OL", HandleOl},
    HandlerEntry{u"/UL", HandleListEnd}, HandlerEntry{u"/OL", HandleListEnd},
    HandlerEntry{u"LI", HandleLi},       HandlerEntry{u"DL", HandleDl},
    HandlerEntry{u"/DL", HandleDlEnd},   HandlerEntry{u"DT", HandleDt},
    HandlerEntry{u"DD", HandleDd},
};

}  // namespace

Text LetterNumber(int n) {
  if (n <= 0) return u"0";
  Text letters;
  // Bijective base 26: digits 1..26 are "a".."z", there is no zero digit.
  for (unsigned rest = static_cast<unsigned>(n); rest > 0; rest = (rest - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char16_t>(u'a' + (rest - 1) % 26));
  }
  return letters;
}

Text RomanNumber(int n) {
  if (n <= 0) return Text();
  // Digit tables of the hundreds, tens and units, indexed by the digit.
  static constexpr std::array<std::u16string_view, 10> kHundreds{
      u"", u"c", u"cc", u"ccc", u"cd", u"d", u"dc", u"dcc", u"dccc", u"cm"};
  static constexpr std::array<std::u16string_view, 10> kTens{
      u"", u"x", u"xx", u"xxx", u"xl", u"l", u"lx", u"lxx", u"lxxx", u"xc"};
  static constexpr std::array<std::u16string_view, 10> kUnits{
      u"", u"i", u"ii", u"iii", u"iv", u"v", u"vi", u"vii", u"viii", u"ix"};
  Text roman(kHundreds[n / 100 % 10]);
  roman += kTens[n / 10 % 10];
  roman += kUnits[n % 10];
  return roman;
}

Text ToFullWidth(TextView text) {
  Text wide(text);
  for (char16_t& c : wide) {
    if (c >= 0x21 && c <= 0x7E) {
      c = static_cast<char16_t>(c + 0xFEE0);
    } else if (c == u' ') {
      c = u'\u3000';
    }
  }
  return wide;
}

int IndentDepth(const RunState& run) {
  return std::min(run.ListDepth, kMaxListLevels) + std::min(run.DefDepth, kMaxListLevels);
}

void AppendIndent(Converter& cv, int steps) {
  for (int i = 0; i < steps; ++i) cv.LineBuf += cv.IndentStr;
}

std::span<const HandlerEntry> ListHandlers() { return kListHandlers; }

}  // namespace quillet
