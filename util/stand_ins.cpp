#include "util/stand_ins.h"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quillet {
namespace {

#ifdef __SSE2__
// For eight code units at once: 0xFFFF in the lanes of units in [low, high], 0 elsewhere.
__m128i InRange(__m128i units, uint16_t low, uint16_t high) {
  const __m128i offset = _mm_sub_epi16(units, _mm_set1_epi16(static_cast<short>(low)));
  return _mm_cmpeq_epi16(_mm_subs_epu16(offset, _mm_set1_epi16(static_cast<short>(high - low))),
                         _mm_setzero_si128());
}
#endif

bool HasStandIn(char16_t c) { return MayHaveJapaneseStandIn(c) && !JapaneseStandIn(c).empty(); }

}  // namespace

size_t FindJapaneseStandIn(std::u16string_view text, size_t from) {
  size_t i = from;
#ifdef __SSE2__
  // Blocks with no unit in the two ranges are passed over whole.
  for (; i + 8 <= text.size(); i += 8) {
    __m128i units;
    std::memcpy(&units, text.data() + i, sizeof units);
    if (_mm_movemask_epi8(_mm_or_si128(InRange(units, 0xA0, 0xAE), InRange(units, 0x2002, 0x2014))) == 0) continue;
    for (size_t j = i; j < i + 8; ++j)
      if (HasStandIn(text[j])) return j;
  }
#endif
  for (; i < text.size(); ++i)
    if (HasStandIn(text[i])) return i;
  return std::u16string_view::npos;
}

}  // namespace quillet
