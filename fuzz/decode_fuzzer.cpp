// The character-set detector and every decoder, on random bytes.
//
// Checks: the detector names a code page it knows (or none); it counts UTF-8 sequences in
// every valid UTF-8 text beyond ASCII; valid UTF-8 survives decoding and encoding unchanged; and the
// code pages the loader decodes a block of lines at a time give exactly the lines of the
// whole text when cut after any line feed.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/settings/text_file.h"
#include "codec/codepage.h"
#include "codec/detector.h"
#include "fuzz/fuzz_support.h"
#include "util/string_list.h"

namespace quillet::fuzz {
namespace {

constexpr int kInputCodePages[] = {932, 20932, 50220, 65001, 65000, 1200, 1201, 1252, 20127};
// Decoders that keep no state across a line break (the loader's block-wise decoding).
constexpr int kLineByLineCodePages[] = {932, 20932, 1252, 20127};

// Strict UTF-8, written from the standard's table: no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c < 0x80) n = 0;
    else if (c >= 0xC2 && c <= 0xDF) n = 1;
    else if (c == 0xE0) n = 2, lo = 0xA0;
    else if (c >= 0xE1 && c <= 0xEC) n = 2;
    else if (c == 0xED) n = 2, hi = 0x9F;
    else if (c >= 0xEE && c <= 0xEF) n = 2;
    else if (c == 0xF0) n = 3, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) n = 3;
    else if (c == 0xF4) n = 3, hi = 0x8F;
    else return false;
    if (i + n >= s.size() && n > 0) return false;
    for (size_t k = 1; k <= n; ++k) {
      const unsigned char t = b(i + k);
      if (t < (k == 1 ? lo : 0x80) || t > (k == 1 ? hi : 0xBF)) return false;
    }
    i += n + 1;
  }
  return true;
}

bool IsKnownCodePage(int codePage) {
  return codePage == 0 || std::find(std::begin(kInputCodePages), std::end(kInputCodePages), codePage) !=
                              std::end(kInputCodePages);
}

// The lines of the text decoded in pieces that each end just after a line feed: after every
// one in a short text, after every 64th in a long one (each decoding has a cost of its own).
StringList LinesByPieces(std::string_view bytes, int codePage) {
  const size_t step = bytes.size() < 4096 ? 1 : 64;
  StringList lines;
  Text pending;
  for (size_t start = 0; start < bytes.size();) {
    size_t lineFeed = bytes.find('\n', start);
    for (size_t n = 1; n < step && lineFeed != std::string_view::npos; ++n) lineFeed = bytes.find('\n', lineFeed + 1);
    const size_t end = lineFeed == std::string_view::npos ? bytes.size() : lineFeed + 1;
    pending += DecodeBytes(bytes.substr(start, end - start), codePage);
    start = end;
  }
  return SplitLines(pending);
}

}  // namespace
}  // namespace quillet::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillet;
  using namespace quillet::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const int detected = DetectCodePage(data, size);
  FUZZ_CHECK(IsKnownCodePage(detected));
  FUZZ_CHECK(DetectCodePage(data, size) == detected);
  const bool validUtf8 = IsValidUtf8(bytes);
  // The detector's count is looser than strict UTF-8 (a group cut short at the end still
  // counts), but a strictly valid text with any multi-byte character always counts.
  const bool anyHighByte = std::any_of(data, data + size, [](uint8_t b) { return b >= 0x80; });
  if (validUtf8 && anyHighByte) FUZZ_CHECK(CountUtf8Sequences(data, size) > 0);

  for (const int codePage : kInputCodePages) {
    const Text text = DecodeBytes(bytes, codePage);
    FUZZ_CHECK(DecodeBytes(bytes, codePage) == text);
  }
  (void)DecodeDefault(bytes);
  (void)DecodeTextFile(bytes);

  if (validUtf8) {
    const std::string_view body = bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
    const Text text = DecodeBytes(bytes, 65001);
    FUZZ_CHECK(text == FromUtf8(body));
    FUZZ_CHECK(EncodeText(text, 65001) == "\xEF\xBB\xBF" + std::string(body));
    FUZZ_CHECK(DecodeTextFile(bytes) == text);
  }

  for (const int codePage : kLineByLineCodePages) {
    FUZZ_CHECK(LinesByPieces(bytes, codePage) == SplitLines(DecodeBytes(bytes, codePage)));
  }
  return 0;
}
