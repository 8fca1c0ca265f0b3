// Display width: one column for each single-byte character of code page 932, two for the rest.
#include "layout/display_width.h"

#include <climits>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "util/stand_ins.h"

namespace quillet {
namespace {

bool IsSingleByte(char16_t c) { return c <= 0x80 || (c >= 0xF8F0 && c <= 0xF8F3) || (c >= 0xFF61 && c <= 0xFF9F); }

// Columns of the characters from `i` up to at least `stop`: a surrogate pair that starts
// before `stop` is taken whole. Returns the position after the last character taken.
size_t AddCharWidths(TextView text, size_t i, size_t stop, long long& width) {
  for (; i < stop; i += CharUnits(text, i)) width += CharColumns(text, i);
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

}  // namespace

size_t CharUnits(TextView text, size_t i) {
  return IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
}

// Single-byte characters take one column. A character with a stand-in takes the columns of
// its stand-in, which a Japanese output holds instead.
int CharColumns(TextView text, size_t i) {
  char16_t c = text[i];
  if (CharUnits(text, i) == 2) return 2;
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

}  // namespace quillet
