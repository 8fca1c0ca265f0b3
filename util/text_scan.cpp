#include "util/text_scan.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quillet {

size_t FindEither(TextView text, size_t from, char16_t a, char16_t b) {
  const char16_t* data = text.data();
  const size_t size = text.size();
  size_t i = from;
#ifdef __SSE2__
  const __m128i wantA = _mm_set1_epi16(static_cast<short>(a));
  const __m128i wantB = _mm_set1_epi16(static_cast<short>(b));
  for (; i + 8 <= size; i += 8) {
    __m128i units;
    std::memcpy(&units, data + i, sizeof units);
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi16(units, wantA), _mm_cmpeq_epi16(units, wantB));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask)) / 2;
  }
#endif
  for (; i < size; ++i) {
    if (data[i] == a || data[i] == b) return i;
  }
  return TextView::npos;
}

}  // namespace quillet
