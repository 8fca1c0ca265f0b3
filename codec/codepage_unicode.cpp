// UTF-8, UTF-16, UTF-7 and US-ASCII, converted by hand.
#include <bit>
#include <cstring>

#include "codec/codepage_internal.h"
#include "util/utf.h"

namespace quillet::codepage {

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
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

}  // namespace

// Each maximal ill-formed subsequence (a lead byte with the continuation bytes that still
// fit it) becomes one U+FFFD, the common practice of UTF-8 decoders; the program's edges
// share one converter so that a file and the command line decode alike.
void DecodeUtf8(std::string_view bytes, std::u16string& out) { AppendFromUtf8(bytes, out); }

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
void EncodeUtf8(std::u16string_view text, std::string& out) { AppendToUtf8(text, out); }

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
