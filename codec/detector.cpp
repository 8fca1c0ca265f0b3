// Guessing the encoding of a byte buffer from byte statistics.
// Every step is one linear pass over the buffer and allocates nothing.
#include "codec/detector.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quillet {

namespace {

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// Counts gathered in the first pass over the buffer.
struct ByteCounts {
  size_t nulls = 0;
  size_t longestNullRun = 0;  // only runs followed by a non-zero byte
  size_t escapes = 0;
  size_t plain = 0;           // 0x07..0x7E, ESC excluded
  size_t upperLatin = 0;      // 0xA0..0xFF
  size_t high = 0;            // 0x80..0xFF
};

// The byte classes of a stretch that holds no NUL, summed without branches in 8-bit
// counters over at most 255 bytes at a time: compilers turn this into vector code.
void CountClasses(const unsigned char* bytes, size_t length, ByteCounts& counts) {
  constexpr size_t kStretch = 255;
  for (size_t done = 0; done < length;) {
    const size_t stretch = std::min(kStretch, length - done);
    uint8_t escapes = 0, plain = 0, upperLatin = 0, high = 0;
    for (const unsigned char* at = bytes + done; at != bytes + done + stretch; ++at) {
      const unsigned char byte = *at;
      escapes += byte == 0x1B;
      plain += (byte >= 0x07) & (byte <= 0x7E) & (byte != 0x1B);
      upperLatin += byte >= 0xA0;
      high += byte >> 7;
    }
    counts.escapes += escapes;
    counts.plain += plain;
    counts.upperLatin += upperLatin;
    counts.high += high;
    done += stretch;
  }
}

// NUL bytes are rare: the buffer goes through CountClasses between them, and only the
// bytes of a run of NULs are looked at one by one.
ByteCounts CountBytes(const unsigned char* bytes, size_t length) {
  ByteCounts counts;
  const unsigned char* const end = bytes + length;
  for (const unsigned char* at = bytes; at != end;) {
    const auto* null = static_cast<const unsigned char*>(std::memchr(at, 0, end - at));
    const unsigned char* stretchEnd = null ? null : end;
    CountClasses(at, stretchEnd - at, counts);
    if (!null) break;
    at = null;
    while (at != end && *at == 0x00) ++at;
    const size_t run = at - null;
    counts.nulls += run;
    if (at != end) counts.longestNullRun = std::max(counts.longestNullRun, run);
  }
  return counts;
}

int ByteOrderMark(const unsigned char* bytes, size_t length) {
  if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return 65001;
  if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return 1200;
  if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return 1201;
  return 0;
}

// Votes between big- and little-endian UTF-16 on aligned byte pairs; 0 on a tie.
// The counters start at 1 so that the ratios never divide by zero.
int Utf16Vote(const unsigned char* bytes, size_t length) {
  size_t beAscii = 1, leAscii = 1, beKana = 1, leKana = 1;
  for (size_t i = 0; i + 1 < length; i += 2) {
    const unsigned char p = bytes[i];
    const unsigned char q = bytes[i + 1];
    if (p == 0x00 && InRange(q, 0x20, 0x7E)) {
      ++beAscii;
    } else if (InRange(p, 0x20, 0x7E) && q == 0x00) {
      ++leAscii;
    } else if (p == 0x30 && InRange(q, 0x01, 0xF6)) {
      ++beKana;
    } else if (q == 0x30 && InRange(p, 0x01, 0xF6)) {
      ++leKana;
    }
  }
  int bigVotes = 0, littleVotes = 0;
  if (beAscii / leAscii >= 11) {
    ++bigVotes;
  } else if (leAscii / beAscii >= 11) {
    ++littleVotes;
  }
  if (beKana / leKana >= 11) {
    ++bigVotes;
  } else if (leKana / beKana >= 11) {
    ++littleVotes;
  }
  if (bigVotes > littleVotes) return 1201;
  if (littleVotes > bigVotes) return 1200;
  return 0;
}

// An 8-bit byte that ISO-2022-JP text never holds outside a designated set.
bool RulesOutIso2022(unsigned char byte) {
  return InRange(byte, 0x80, 0x8D) || InRange(byte, 0x90, 0xA0) || byte == 0xFE;
}

// Runs the escape-sequence state machine over every byte but the last. Answers true when
// some byte follows a recognised designation, false when none does or an 8-bit byte outside
// any designated set rules the encoding out.
bool LooksLikeIso2022Jp(const unsigned char* bytes, size_t length) {
  enum State { kText, kEscape, kEscapeDollar, kTwoByte, kEscapeParen, kOneByte };
  State state = kText;
  size_t inside = 0;
  for (size_t i = 0; i + 1 < length; ++i) {
    const unsigned char byte = bytes[i];
    switch (state) {
      case kText:
        if (byte == 0x1B) {
          state = kEscape;
        } else if (RulesOutIso2022(byte)) {
          return false;
        }
        break;
      case kEscape:
        state = byte == 0x24 ? kEscapeDollar : byte == 0x28 ? kEscapeParen : kText;
        break;
      case kEscapeDollar:
        state = (byte == 0x40 || byte == 0x42) ? kTwoByte : kText;
        break;
      case kEscapeParen:
        state = (byte == 0x42 || byte == 0x4A) ? kOneByte : kText;
        break;
      case kTwoByte:
      case kOneByte:
        if (byte == 0x1B) {
          state = kEscape;
        } else {
          ++inside;
        }
        break;
    }
  }
  return inside > 0;
}

// The first byte at or after `from` that is not ASCII, or `length`. No multi-byte
// sequence of any encoding tested here holds an ASCII byte, and HTML is mostly ASCII: eight
// bytes are tested at a time.
size_t SkipAscii(const unsigned char* bytes, size_t length, size_t from) {
  constexpr uint64_t kHighBits = 0x8080808080808080;
  uint64_t word;
  for (; from + sizeof word <= length; from += sizeof word) {
    std::memcpy(&word, bytes + from, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (from < length && bytes[from] < 0x80) ++from;
  return from;
}

bool IsSjisLead(unsigned char byte) {
  return InRange(byte, 0x81, 0x9F) || InRange(byte, 0xE0, 0xFC);
}

bool IsSjisTrail(unsigned char byte) {
  return InRange(byte, 0x40, 0x7E) || InRange(byte, 0x80, 0xFC);
}

size_t SjisScore(const unsigned char* bytes, size_t length) {
  size_t score = 0;
  if (length < 2) return 0;
  for (size_t m = 0; m < length - 1;) {
    if (bytes[m] < 0x80) {
      m = SkipAscii(bytes, length, m);
    } else if (IsSjisLead(bytes[m]) && IsSjisTrail(bytes[m + 1])) {
      score += 2;
      m += 2;
    } else {
      m += 1;
    }
  }
  return score;
}

size_t EucScore(const unsigned char* bytes, size_t length) {
  size_t score = 0;
  if (length < 2) return 0;
  for (size_t m = 0; m < length - 1;) {
    const unsigned char a = bytes[m];
    const unsigned char b = bytes[m + 1];
    if (a < 0x80) {
      m = SkipAscii(bytes, length, m);
    } else if (InRange(a, 0xA1, 0xFE) && InRange(b, 0xA1, 0xFE)) {
      score += 2;
      m += 2;
    } else if (a == 0x8E && InRange(b, 0xA1, 0xDF)) {
      score += 2;
      m += 2;
    } else if (m < length - 2 && a == 0x8F && InRange(b, 0xA1, 0xFE) &&
               InRange(bytes[m + 2], 0xA1, 0xFE)) {
      score += 3;
      m += 3;
    } else {
      m += 1;
    }
  }
  return score;
}

bool IsBase64Byte(unsigned char byte) {
  return InRange(byte, 'A', 'Z') || InRange(byte, 'a', 'z') || InRange(byte, '0', '9') ||
         byte == '+' || byte == '/';
}

// Sum of the lengths of the base64 runs that "+" opens and "-" closes; 0 as soon as a run
// holds any other byte. A run still open at the end is not counted.
size_t Utf7Score(const unsigned char* bytes, size_t length) {
  size_t score = 0;
  size_t run = 0;
  bool inBase64 = false;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char byte = bytes[i];
    if (!inBase64) {
      if (byte == '+') {
        inBase64 = true;
        run = 0;
      }
    } else if (byte == '-') {
      score += run;
      inBase64 = false;
    } else if (IsBase64Byte(byte)) {
      ++run;
    } else {
      return 0;
    }
  }
  return score;
}

// Steps 8 and 9: the multi-byte Japanese scores against plain text, for buffers with
// neither NUL nor ESC bytes.
int ScoreEightBitText(const unsigned char* bytes, size_t length, const ByteCounts& counts) {
  const size_t sjis = SjisScore(bytes, length);
  const size_t euc = EucScore(bytes, length);
  const size_t utf7 = counts.high == 0 ? Utf7Score(bytes, length) : 0;
  if (counts.plain + sjis + euc > length / 2) {
    if (euc > sjis) return 20932;
    if (utf7 > sjis) return 65000;
    if (sjis > 0) return 932;
    if (counts.upperLatin > 0) return 1252;
    if (counts.plain == length) return 20127;
  }
  return Utf16Vote(bytes, length);
}

}  // namespace

size_t CountUtf8Sequences(const unsigned char* bytes, size_t length) {
  size_t sequences = 0;
  size_t i = 0;
  while (i < length) {
    if (bytes[i] < 0x80) {
      i = SkipAscii(bytes, length, i);
      continue;
    }
    const unsigned char lead = bytes[i++];
    size_t continuations;
    if (InRange(lead, 0xC2, 0xDF)) {
      continuations = 1;
    } else if (InRange(lead, 0xE0, 0xEF)) {
      continuations = 2;
    } else if (InRange(lead, 0xF0, 0xF4)) {
      continuations = 3;
    } else {
      return 0;
    }
    // A lead byte that ends the buffer is not a sequence; a group cut short later still is.
    if (i == length) break;
    for (; continuations > 0 && i < length; --continuations, ++i) {
      if (!InRange(bytes[i], 0x80, 0xBF)) return 0;
    }
    ++sequences;
  }
  return sequences;
}

int DetectCodePage(const unsigned char* bytes, size_t length) {
  if (length == 0) return 932;
  const ByteCounts counts = CountBytes(bytes, length);
  if (counts.longestNullRun > 3) return 0;
  if (length <= 2 && counts.nulls > 0) return 0;
  if (const int marked = ByteOrderMark(bytes, length)) return marked;
  if (CountUtf8Sequences(bytes, length) > 0) return 65001;
  if (counts.nulls > 0) return Utf16Vote(bytes, length);
  if (counts.escapes > 0) {
    if (length >= 2 && LooksLikeIso2022Jp(bytes, length)) return 50220;
    return Utf16Vote(bytes, length);
  }
  return ScoreEightBitText(bytes, length, counts);
}

}  // namespace quillet
