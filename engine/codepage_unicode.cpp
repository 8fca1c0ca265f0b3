// UTF-8, UTF-16, UTF-7 and US-ASCII, converted by hand.
#include <bit>
#include <cstring>

#include "engine/codepage_internal.h"

namespace quillet::codepage {

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// What a UTF-8 lead byte announces: the number of continuation bytes, the bits it
// carries, and the range its first continuation byte must lie in (which excludes
// over-long forms, surrogates and code points above U+10FFFF).
struct Utf8Lead {
  int continuations = -1;  // -1: not a lead byte
  char32_t bits = 0;
  unsigned char firstLow = 0x80;
  unsigned char firstHigh = 0xBF;
};

Utf8Lead ReadUtf8Lead(unsigned char byte) {
  Utf8Lead lead;
  if (InRange(byte, 0xC2, 0xDF)) {
    lead.continuations = 1;
    lead.bits = byte & 0x1F;
  } else if (InRange(byte, 0xE0, 0xEF)) {
    lead.continuations = 2;
    lead.bits = byte & 0x0F;
    if (byte == 0xE0) lead.firstLow = 0xA0;
    if (byte == 0xED) lead.firstHigh = 0x9F;
  } else if (InRange(byte, 0xF0, 0xF4)) {
    lead.continuations = 3;
    lead.bits = byte & 0x07;
    if (byte == 0xF0) lead.firstLow = 0x90;
    if (byte == 0xF4) lead.firstHigh = 0x8F;
  }
  return lead;
}

void AppendCodePoint(char32_t codePoint, std::u16string& out) {
  if (codePoint < 0x10000) {
    out += static_cast<char16_t>(codePoint);
  } else {
    codePoint -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
    out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
  }
}

int Base64Value(unsigned char byte) {
  if (InRange(byte, 'A', 'Z')) return byte - 'A';
  if (InRange(byte, 'a', 'z')) return byte - 'a' + 26;
  if (InRange(byte, '0', '9')) return byte - '0' + 52;
  if (byte == '+') return 62;
  if (byte == '/') return 63;
  return -1;
}

char16_t AsciiOrReplacement(unsigned char byte) {
  return byte < 0x80 ? static_cast<char16_t>(byte) : kReplacement;
}

void AppendUtf8(char32_t codePoint, std::string& out) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace

// Each maximal ill-formed subsequence (a lead byte with the continuation bytes that still
// fit it) becomes one U+FFFD, the common practice of UTF-8 decoders.
void DecodeUtf8(std::string_view bytes, std::u16string& out) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t length = bytes.size();
  out.reserve(out.size() + length);  // never more units than bytes
  size_t i = 0;
  while (i < length) {
    const unsigned char byte = in[i++];
    if (byte < 0x80) {
      out += static_cast<char16_t>(byte);
      continue;
    }
    const Utf8Lead lead = ReadUtf8Lead(byte);
    char32_t codePoint = lead.bits;
    int taken = 0;
    for (; taken < lead.continuations && i < length; ++taken, ++i) {
      const unsigned char low = taken == 0 ? lead.firstLow : 0x80;
      const unsigned char high = taken == 0 ? lead.firstHigh : 0xBF;
      if (!InRange(in[i], low, high)) break;
      codePoint = (codePoint << 6) | (in[i] & 0x3F);
    }
    if (taken == lead.continuations) {
      AppendCodePoint(codePoint, out);
    } else {
      out += kReplacement;
    }
  }
}

void DecodeUtf16(std::string_view bytes, bool bigEndian, std::u16string& out) {
  const size_t units = bytes.size() / 2;
  const size_t start = out.size();
  out.resize(start + units);
  const bool hostOrder = bigEndian == (std::endian::native == std::endian::big);
  if (hostOrder) {
    std::memcpy(out.data() + start, bytes.data(), units * 2);
  } else {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < units; ++i) {
      out[start + i] = static_cast<char16_t>(in[2 * i] << 8 | in[2 * i + 1]);
    }
  }
  if (bytes.size() % 2 != 0) out += kReplacement;  // half a unit at the end
}

// Outside base64 every ASCII byte stands for itself. "+" opens a base64 run of 16-bit
// units; any other byte closes it, and a closing "-" is dropped. "+-" is a plus sign.
// Bits left over when a run closes are dropped.
void DecodeUtf7(std::string_view bytes, std::u16string& out) {
  bool inBase64 = false;
  bool runIsEmpty = false;
  char32_t bits = 0;
  int bitCount = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (!inBase64) {
      if (byte == '+') {
        inBase64 = true;
        runIsEmpty = true;
        bits = 0;
        bitCount = 0;
      } else {
        out += AsciiOrReplacement(byte);
      }
      continue;
    }
    const int value = Base64Value(byte);
    if (value >= 0) {
      runIsEmpty = false;
      bits = (bits << 6) | static_cast<char32_t>(value);
      bitCount += 6;
      if (bitCount >= 16) {
        bitCount -= 16;
        out += static_cast<char16_t>(bits >> bitCount);
        bits &= (char32_t{1} << bitCount) - 1;
      }
      continue;
    }
    inBase64 = false;
    if (byte == '-') {
      if (runIsEmpty) out += u'+';
    } else {
      out += AsciiOrReplacement(byte);
    }
  }
}

void DecodeAscii(std::string_view bytes, std::u16string& out) {
  const size_t start = out.size();
  out.resize(start + bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    out[start + i] = AsciiOrReplacement(static_cast<unsigned char>(bytes[i]));
  }
}

// A lone surrogate becomes U+FFFD (EF BF BD).
void EncodeUtf8(std::u16string_view text, std::string& out) {
  out.reserve(out.size() + text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
               text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00), out);
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(kReplacement, out);
    } else {
      AppendUtf8(unit, out);
    }
  }
}

// Units are written as they are, lone surrogates included.
void EncodeUtf16Le(std::u16string_view text, std::string& out) {
  const size_t start = out.size();
  out.resize(start + text.size() * 2);
  if (std::endian::native == std::endian::little) {
    std::memcpy(out.data() + start, text.data(), text.size() * 2);
    return;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    out[start + 2 * i] = static_cast<char>(text[i] & 0xFF);
    out[start + 2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
}

}  // namespace quillet::codepage
