// Every encoder, on random UTF-16 (lone surrogates included).
//
// Checks: UTF-16 output is the units themselves after FF FE; UTF-8 output decodes back to
// the text (a lone surrogate as U+FFFD); and for the Japanese code pages, the text decoded
// from an output encodes to that same output, so writing a file read back is stable.
// ISO-2022-JP writes the controls ESC, SO and SI as given (as Windows does); a reader takes
// them for shifts, so that code page is checked on texts without them.
#include <cstdint>
#include <string>

#include "codec/codepage.h"
#include "fuzz/fuzz_support.h"

namespace quillet::fuzz {
namespace {

constexpr int kJapaneseCodePages[] = {932, 20932, 50220};
}  // namespace
}  // namespace quillet::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillet;
  using namespace quillet::fuzz;
  const Text text = UnitsOf(std::string_view(reinterpret_cast<const char*>(data), size));

  const std::string utf16 = EncodeText(text, 1200);
  FUZZ_CHECK(utf16 == "\xFF\xFE" + std::string(reinterpret_cast<const char*>(data), text.size() * 2));

  const std::string utf8 = EncodeText(text, 65001);
  FUZZ_CHECK(utf8.starts_with("\xEF\xBB\xBF"));
  FUZZ_CHECK(DecodeBytes(utf8, 65001) == WithLoneSurrogatesReplaced(text));

  Text withoutShifts = text;
  for (char16_t& c : withoutShifts) {
    if (c == 0x0E || c == 0x0F || c == 0x1B) c = u'?';
  }
  for (const int codePage : kJapaneseCodePages) {
    const std::string encoded = EncodeText(codePage == 50220 ? withoutShifts : text, codePage);
    FUZZ_CHECK(EncodeText(DecodeBytes(encoded, codePage), codePage) == encoded);
  }
  return 0;
}
