// Both directions run over whole documents, so they work by index into memory sized once and
// take runs of ASCII (most of any HTML file) sixteen units at a time.
#include "util/utf.h"

#include <cstdint>
#include <cstring>

#include "util/text.h"
#include "util/text_scan.h"

namespace quillet {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// --- UTF-8 to UTF-16 ---

// The range the second byte of a sequence must fall in, by its lead byte; this rules out
// overlong forms, encoded surrogates and code points above U+10FFFF.
struct LeadRule {
  int length;  // 0: not a lead byte
  unsigned char secondLow, secondHigh;
};

LeadRule RuleFor(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// Writes one code point as one unit or a surrogate pair; returns the units written.
size_t WriteUtf16(uint32_t cp, char16_t* out) {
  if (cp < 0x10000) {
    out[0] = static_cast<char16_t>(cp);
    return 1;
  }
  cp -= 0x10000;
  out[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  return 2;
}

// Decodes the sequence at `i` (not ASCII) into `out` and advances `i` past it; returns the
// units written. An ill-formed sequence gives one U+FFFD for its longest valid-looking start,
// so the byte that broke it is read again as the start of the next sequence.
size_t DecodeSequence(const unsigned char* in, size_t size, size_t& i, char16_t* out) {
  const LeadRule rule = RuleFor(in[i]);
  uint32_t cp = in[i] & (0xFF >> (rule.length + 1));
  ++i;
  out[0] = kReplacement;
  if (rule.length == 0) return 1;
  unsigned char low = rule.secondLow, high = rule.secondHigh;
  for (int k = 1; k < rule.length; ++k) {
    if (i >= size || in[i] < low || in[i] > high) return 1;
    cp = (cp << 6) | (in[i] & 0x3F);
    ++i;
    low = 0x80, high = 0xBF;
  }
  return WriteUtf16(cp, out);
}

// The common case of Japanese text, a well-formed three-byte sequence, without the rule
// table; false leaves everything else (and `i`) to DecodeSequence. The range checks on the
// result are those the rule table puts on the second byte after E0 and ED.
bool DecodeThreeBytes(const unsigned char* in, size_t size, size_t& i, char16_t* out) {
  if ((in[i] & 0xF0) != 0xE0 || size - i < 3) return false;
  if ((in[i + 1] & 0xC0) != 0x80 || (in[i + 2] & 0xC0) != 0x80) return false;
  const char16_t unit = static_cast<char16_t>((in[i] & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6 | (in[i + 2] & 0x3F));
  if (unit < 0x800 || IsSurrogate(unit)) return false;
  *out = unit;
  i += 3;
  return true;
}

// A step of the loop below writes at most this many units: an ASCII run short of one unit,
// then a surrogate pair.
constexpr size_t kMaxStepUnits = kAsciiRun + 2;

// Decodes from `i` into `out` until the input ends or `out` has no room for another step;
// returns the units written. Stops only between sequences, so decoding can resume at `i`.
size_t DecodeSome(const unsigned char* in, size_t size, size_t& i, char16_t* out, size_t room) {
  size_t written = 0;
  while (i < size && room - written >= kMaxStepUnits) {
    if (size - i >= kAsciiRun) {
      const size_t ascii = WidenAsciiRun(in + i, out + written);
      i += ascii;
      written += ascii;
      if (ascii == kAsciiRun) continue;
    } else if (in[i] < 0x80) {
      out[written++] = in[i++];
      continue;
    }
    // A run of other characters, Japanese text most often, goes without the ASCII test.
    do {
      if (DecodeThreeBytes(in, size, i, out + written)) {
        ++written;
      } else {
        written += DecodeSequence(in, size, i, out + written);
      }
    } while (i < size && in[i] >= 0x80 && room - written >= 2);
  }
  return written;
}

// --- UTF-16 to UTF-8 ---

size_t SurrogatePairs(std::u16string_view text) {
  size_t pairs = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1])) ++pairs, ++i;
  }
  return pairs;
}

// The exact length of the UTF-8 form: every unit as if alone (a surrogate as the three bytes
// of U+FFFD), less two bytes for each pair, which takes four bytes instead of six.
size_t Utf8Length(std::u16string_view text) {
  size_t length = 0;
  size_t surrogates = 0;
  for (const char16_t c : text) {
    length += 1 + (c >= 0x80) + (c >= 0x800);
    surrogates += IsSurrogate(c);
  }
  return surrogates == 0 ? length : length - 2 * SurrogatePairs(text);
}

// Writes one code point; returns the bytes written.
size_t WriteCodePoint(uint32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

}  // namespace

// Room for Utf8Length(text) bytes is enough: where fewer than kAsciiRun units are left the
// loop writes one character at a time, and where more are left so are more bytes of room.
size_t WriteUtf8(std::u16string_view text, char* const start) {
  char* out = start;
  const char16_t* in = text.data();
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    if (size - i >= kAsciiRun) {
      const size_t ascii = NarrowAsciiRun(in + i, out);
      i += ascii;
      out += ascii;
      if (ascii == kAsciiRun) continue;
    } else if (in[i] < 0x80) {
      *out++ = static_cast<char>(in[i++]);
      continue;
    }
    // A run of other characters, Japanese text most often, goes without the ASCII test.
    do {
      const char16_t unit = in[i];
      if (unit >= 0x800 && !IsSurrogate(unit)) {
        out[0] = static_cast<char>(0xE0 | (unit >> 12));
        out[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (unit & 0x3F));
        out += 3;
        ++i;
      } else if (!IsSurrogate(unit)) {
        out += WriteCodePoint(unit, out);
        ++i;
      } else if (IsHighSurrogate(unit) && i + 1 < size && IsLowSurrogate(in[i + 1])) {
        out += WriteCodePoint(0x10000 + ((uint32_t{unit} - 0xD800) << 10) + (in[i + 1] - 0xDC00), out);
        i += 2;
      } else {
        out += WriteCodePoint(kReplacement, out);
        ++i;
      }
    } while (i < size && in[i] >= 0x80);
  }
  return static_cast<size_t>(out - start);
}

// A short text is written into room for its longest form and the rest given back, which
// spares the pass that measures it; a long one is measured first so as to touch no memory
// it will not fill.
void AppendToUtf8(std::u16string_view text, std::string& out) {
  constexpr size_t kShortText = 4096;
  const size_t start = out.size();
  out.resize(start + (text.size() <= kShortText ? MaxUtf8Length(text.size()) : Utf8Length(text)));
  out.resize(start + WriteUtf8(text, out.data() + start));
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  AppendToUtf8(text, out);
  return out;
}

// Decoding goes through a block on the stack: a short text (a line, a name) then becomes a
// string of its exact size, and a long one reserves once the most it can need (one unit a
// byte) without touching memory it will not fill.
void AppendFromUtf8(std::string_view bytes, std::u16string& out) {
  constexpr size_t kBlockUnits = 4096;
  char16_t block[kBlockUnits];
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  size_t units = DecodeSome(in, bytes.size(), i, block, kBlockUnits);
  if (i < bytes.size()) out.reserve(out.size() + units + (bytes.size() - i));
  out.append(block, units);
  while (i < bytes.size()) {
    units = DecodeSome(in, bytes.size(), i, block, kBlockUnits);
    out.append(block, units);
  }
}

std::u16string FromUtf8(std::string_view bytes) {
  std::u16string out;
  AppendFromUtf8(bytes, out);
  return out;
}

}  // namespace quillet
