/*
 * Scans text in fixed-size SSE2 blocks where available, then finishes the remainder with a plain
 * loop. That loop does the whole job on builds without SSE2, so both paths must give the same
 * answer. Blocks are loaded through memcpy because the data need not be aligned, and one is read
 * only when it lies wholly inside the text.
 */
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
  // A `from` at or past the end skips both loops and gives npos.
  for (; i + 8 <= size; i += 8) {
    __m128i units;
    std::memcpy(&units, data + i, sizeof units);
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi16(units, wantA), _mm_cmpeq_epi16(units, wantB));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    // The mask has two bits per unit: a first hit in unit 3 sets bits 6 and 7, and 6 / 2 gives 3.
    // Zero is excluded first because __builtin_ctz is undefined for it.
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask)) / 2;
  }
#endif
  for (; i < size; ++i) {
    if (data[i] == a || data[i] == b) return i;
  }
  return TextView::npos;
}

size_t FindEitherByte(std::string_view bytes, size_t from, char a, char b) {
  const char* data = bytes.data();
  const size_t size = bytes.size();
  size_t i = from;
#ifdef __SSE2__
  const __m128i wantA = _mm_set1_epi8(a);
  const __m128i wantB = _mm_set1_epi8(b);
  for (; i + 16 <= size; i += 16) {
    __m128i chunk;
    std::memcpy(&chunk, data + i, sizeof chunk);
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(chunk, wantA), _mm_cmpeq_epi8(chunk, wantB));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    // Here each byte has one bit, so the bit index is the offset itself.
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask));
  }
#endif
  for (; i < size; ++i) {
    if (data[i] == a || data[i] == b) return i;
  }
  return std::string_view::npos;
}

bool HasDoubled(TextView text, char16_t c) {
  const char16_t* data = text.data();
  const size_t size = text.size();
  size_t i = 0;
#ifdef __SSE2__
  const __m128i want = _mm_set1_epi16(static_cast<short>(c));
  // Nine units are needed because `next` starts one later. Comparing units 0 to 7 with 1 to 8 also
  // covers the pair that straddles two blocks.
  for (; i + 9 <= size; i += 8) {
    __m128i units, next;
    std::memcpy(&units, data + i, sizeof units);
    std::memcpy(&next, data + i + 1, sizeof next);
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi16(units, want), _mm_cmpeq_epi16(next, want));
    if (_mm_movemask_epi8(both) != 0) return true;
  }
#endif
  // Written as i + 1 < size, since size - 1 would wrap around for an empty text.
  for (; i + 1 < size; ++i) {
    if (data[i] == c && data[i + 1] == c) return true;
  }
  return false;
}

}  // namespace quillet
