// Ending lines: reference decoding, alignment, forced wrapping and emission.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/converter.h"
#include "engine/markdown.h"
#include "engine/markdown_blocks.h"
#include "engine/pipe_table.h"
#include "engine/references.h"
#include "util/stand_ins.h"

namespace quillet {
namespace {

// Length of the character at `i`: 2 for a surrogate pair, else 1.
size_t CharLength(TextView text, size_t i) {
  return IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
}

bool IsSingleByte(char16_t c) { return c <= 0x80 || (c >= 0xF8F0 && c <= 0xF8F3) || (c >= 0xFF61 && c <= 0xFF9F); }

// Columns of one character in code page 932: single-byte characters take one. A character
// with a stand-in takes the columns of its stand-in, which a Japanese output holds instead.
int CharWidth(TextView text, size_t i) {
  char16_t c = text[i];
  if (CharLength(text, i) == 2) return 2;
  if (MayHaveJapaneseStandIn(c)) {
    const std::u16string_view standIn = JapaneseStandIn(c);
    if (!standIn.empty()) {
      int width = 0;
      for (char16_t unit : standIn) width += IsSingleByte(unit) ? 1 : 2;
      return width;
    }
  }
  return IsSingleByte(c) ? 1 : 2;
}

bool EqualsAsciiNoCase(TextView a, TextView lowerAscii) {
  if (a.size() != lowerAscii.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t c = a[i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    if (c != lowerAscii[i]) return false;
  }
  return true;
}

// Columns of the characters from `i` up to at least `stop`: a surrogate pair that starts
// before `stop` is taken whole. Returns the position after the last character taken.
size_t AddCharWidths(TextView text, size_t i, size_t stop, long long& width) {
  for (; i < stop; i += CharLength(text, i)) width += CharWidth(text, i);
  return i;
}

#ifdef __SSE2__
// The sum of the eight 16-bit lanes.
long long SumLanes(__m128i lanes) {
  const __m128i pairs = _mm_madd_epi16(lanes, _mm_set1_epi16(1));
  const __m128i halves = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(1, 0, 3, 2)));
  const __m128i total = _mm_add_epi32(halves, _mm_shuffle_epi32(halves, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(total);
}

// For eight code units at once: 0xFFFF in the lanes of units in [low, high], 0 elsewhere.
__m128i InRange(__m128i units, uint16_t low, uint16_t high) {
  const __m128i offset = _mm_sub_epi16(units, _mm_set1_epi16(static_cast<short>(low)));
  return _mm_cmpeq_epi16(_mm_subs_epu16(offset, _mm_set1_epi16(static_cast<short>(high - low))),
                         _mm_setzero_si128());
}
#endif

// Whether a line holds nothing but spaces: blanks, tabs and ideographic spaces, and the
// no-break, en and em spaces that references such as "&nbsp;" give (a paragraph of one
// "&nbsp;" is an empty line, whatever the output encoding).
bool IsBlankLine(TextView line) {
  for (char16_t c : line)
    if (!IsBlankChar(c) && c != u'\u00A0' && c != u'\u2002' && c != u'\u2003') return false;
  return true;
}

// Lines from this length on are moved to the output rather than copied. Shorter ones are
// copied, which leaves LineBuf its room for the next line and the copy no unused room.
constexpr size_t kLongLine = size_t{64} << 10;

}  // namespace

// Two columns a unit, less one for every single-byte character; blocks of eight units
// without surrogates or characters with stand-ins are counted at once, the rest one
// character at a time.
int DisplayWidth(TextView text) {
  long long width = 0;
  size_t i = 0;
#ifdef __SSE2__
  // Each lane counts the single-byte characters of its column of blocks; the lanes are
  // added up before they could overflow.
  constexpr int kBlocksPerSum = 4096;
  __m128i narrowCounts = _mm_setzero_si128();
  int blocks = 0;
  while (i + 8 <= text.size()) {
    __m128i units;
    std::memcpy(&units, text.data() + i, sizeof units);
    const __m128i oneByOne = _mm_or_si128(InRange(units, 0xD800, 0xDFFF),
                                          _mm_or_si128(InRange(units, 0xA0, 0xAE), InRange(units, 0x2002, 0x2014)));
    if (_mm_movemask_epi8(oneByOne) != 0) {
      i = AddCharWidths(text, i, i + 8, width);
      continue;
    }
    const __m128i narrow = _mm_or_si128(_mm_or_si128(InRange(units, 0x0000, 0x0080), InRange(units, 0xFF61, 0xFF9F)),
                                        InRange(units, 0xF8F0, 0xF8F3));
    narrowCounts = _mm_sub_epi16(narrowCounts, narrow);  // a lane in range is -1
    width += 16;
    i += 8;
    if (++blocks == kBlocksPerSum) {
      width -= SumLanes(narrowCounts);
      narrowCounts = _mm_setzero_si128();
      blocks = 0;
    }
  }
  width -= SumLanes(narrowCounts);
#endif
  AddCharWidths(text, i, text.size(), width);
  return width > INT_MAX ? INT_MAX : int(width);
}

void Converter::FlushLine() {
  Run.MarksStart = Run.MarksEnd = Run.ClosedEnd = kNoMarks;
  if (LineBuf.empty()) return;
  if (InHead) {
    LineBuf.clear();
    return;
  }
  if (Markdown) {
    FlushMarkdownLine();
    return;
  }
  if (!InXmp) DecodeEntitiesInPlace(LineBuf, Markdown);
  if (InPre || InXmp) {
    OutLines.push_back(std::move(LineBuf));
    LineBuf.clear();
    return;
  }
  // The line is measured only for a centred or right-aligned line and for forced breaks.
  int width = -1;
  if (!AlignStack.empty()) {
    const Text& align = AlignStack.back();
    const bool center = EqualsAsciiNoCase(align, u"center");
    if (center || EqualsAsciiNoCase(align, u"right")) {
      width = DisplayWidth(LineBuf);
      if (width > 0 && width < LineWidth) {
        const int indent = center ? (LineWidth - width) / 2 : LineWidth - width;
        LineBuf.insert(0, size_t(indent), u' ');
        width += indent;  // spaces take a column each
      }
    }
  }
  bool blank = IsBlankLine(LineBuf);
  if (ForceCr) {
    EmitWrapped(LineBuf, width, blank);
  } else if (!blank && !Markdown && LineBuf.size() >= kLongLine) {
    // A long line goes as it is, without a copy: a document that is one line of 100 MB would
    // otherwise hold it three times at once (source, LineBuf, output).
    OutLines.push_back(std::move(LineBuf));
    LineBuf = Text();
  } else {
    EmitLine(blank ? TextView() : TextView(LineBuf));
  }
  LineBuf.clear();
}

// Pieces of at least LineWidth columns (one more when a wide character ends them); the
// remaining width is kept as a running total so long lines cost one pass.
void Converter::EmitWrapped(TextView line, long long width, bool blank) {
  TextView rest(line);
  long long restWidth = width >= 0 ? width : DisplayWidth(line);
  while (restWidth > LineWidth && !rest.empty()) {
    size_t length = 0;
    int pieceWidth = 0;
    while (length == 0 || (pieceWidth < LineWidth && length < rest.size())) {
      pieceWidth += CharWidth(rest, length);
      length += CharLength(rest, length);
    }
    EmitLine(rest.substr(0, length));
    rest.remove_prefix(length);
    restWidth -= pieceWidth;
  }
  if (!rest.empty()) EmitLine(blank ? TextView() : rest);
}

// Markdown lines: text tokens were decoded and escaped as they came (markdown.cpp), and
// nothing is aligned, since spaces in front would make code of a line. Code (PRE, XMP) is
// decoded whole here, "&lt;" included, and written as it stands. A heading keeps its line
// until its text comes; a code span still open at the end of the line ends with it.
void Converter::FlushMarkdownLine() {
  if (InPre || InXmp) {
    if (!InXmp) DecodeEntitiesInPlace(LineBuf, false);
    WriteBlockLine(LineBuf);
    LineBuf.clear();
    Run.PreFresh = false;
    return;
  }
  if (Run.InHeading && LineBuf.size() <= Run.BlockMarkEnd) return;
  if (Run.CodeStart != Text::npos || Run.CodeHtml) CloseCodeSpan();
  Run.CodeDepth = 0;
  Run.InHeading = false;
  Run.BlockMarkEnd = 0;
  const bool blank = IsBlankLine(LineBuf);
  if (ForceCr)
    EmitWrapped(LineBuf, -1, blank);
  else
    EmitLine(blank ? TextView() : TextView(LineBuf));
  LineBuf.clear();
}

void Converter::EmitLine(TextView line) {
  if (!Markdown) {
    OutLines.emplace_back(line);
    return;
  }
  if (InPipeCell(*this)) {
    if (!line.empty()) AddPipeCellLine(*this, line, false);
    return;
  }
  if (line.empty()) {
    OutLines.emplace_back();
    return;
  }
  // The marks of the quotations and list items around the line come first (the first line
  // of an item carries its mark); a line that is no block of its own ends with a hard break.
  const bool itemStarts = HasPendingItemMark(*this);
  Text out = ContainerPrefix(line);
  out.reserve(out.size() + line.size() + 2);
  out += line;
  if (!itemStarts && !IsMarkdownBlockLine(line)) out += u"  ";
  OutLines.push_back(std::move(out));
}

}  // namespace quillet
