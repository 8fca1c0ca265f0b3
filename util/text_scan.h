// Fast searches for one of a few code units, and conversions of ASCII runs, for the passes
// that read every character of a document. On x86-64 they take 8 or 16 units at a time.
#pragma once

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cstddef>
#include <cstring>
#include <string_view>

#include "util/text.h"

namespace quillet {

// Runs of ASCII, most of any HTML file, convert this many units at a time.
constexpr size_t kAsciiRun = 16;

// Widens the kAsciiRun bytes at `in` into `out`, which has room for all of them whatever they
// are, and returns how many of them, from the first, are ASCII: only those count.
inline size_t WidenAsciiRun(const unsigned char* in, char16_t* out) {
#ifdef __SSE2__
  __m128i bytes;
  std::memcpy(&bytes, in, sizeof bytes);
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = _mm_unpacklo_epi8(bytes, zero);
  const __m128i high = _mm_unpackhi_epi8(bytes, zero);
  std::memcpy(out, &low, sizeof low);
  std::memcpy(out + 8, &high, sizeof high);
  const unsigned nonAscii = static_cast<unsigned>(_mm_movemask_epi8(bytes));
  return nonAscii == 0 ? kAsciiRun : static_cast<size_t>(__builtin_ctz(nonAscii));
#else
  size_t ascii = 0;
  while (ascii < kAsciiRun && in[ascii] < 0x80) {
    out[ascii] = in[ascii];
    ++ascii;
  }
  return ascii;
#endif
}

// Narrows the kAsciiRun units at `in` into `out`, which has room for all of them whatever
// they are, and returns how many of them, from the first, are ASCII: only those count.
inline size_t NarrowAsciiRun(const char16_t* in, char* out) {
#ifdef __SSE2__
  __m128i low, high;
  std::memcpy(&low, in, sizeof low);
  std::memcpy(&high, in + 8, sizeof high);
  const __m128i aboveAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  const __m128i asciiLow = _mm_cmpeq_epi16(_mm_and_si128(low, aboveAscii), zero);
  const __m128i asciiHigh = _mm_cmpeq_epi16(_mm_and_si128(high, aboveAscii), zero);
  const __m128i narrowed = _mm_packus_epi16(low, high);  // right where the units are ASCII
  std::memcpy(out, &narrowed, sizeof narrowed);
  const unsigned ascii = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(asciiLow, asciiHigh)));
  return ascii == 0xFFFF ? kAsciiRun : static_cast<size_t>(__builtin_ctz(~ascii));
#else
  size_t ascii = 0;
  while (ascii < kAsciiRun && in[ascii] < 0x80) {
    out[ascii] = static_cast<char>(in[ascii]);
    ++ascii;
  }
  return ascii;
#endif
}

// Position of the first `a` or `b` at or after `from`; TextView::npos when there is none.
size_t FindEither(TextView text, size_t from, char16_t a, char16_t b);

// Position of the first `c` at or after `from`; TextView::npos when there is none.
inline size_t FindUnit(TextView text, size_t from, char16_t c) { return FindEither(text, from, c, c); }

// Position of the first byte `a` or `b` at or after `from`; std::string_view::npos when
// there is none.
size_t FindEitherByte(std::string_view bytes, size_t from, char a, char b);

// Whether `c` occurs twice in a row somewhere in `text`.
bool HasDoubled(TextView text, char16_t c);

}  // namespace quillet
