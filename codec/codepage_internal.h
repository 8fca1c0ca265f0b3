// The converters behind DecodeBytes and EncodeText. Each appends to `out`.
#pragma once

#include <string>
#include <string_view>

namespace quillet::codepage {

// Character sets that the C library's iconv converts for us.
enum class Charset { kCp932, kEucJpMs, kWindows1252 };

// Each byte sequence the charset rejects becomes one U+FFFD; a sequence cut short by the
// end of the buffer too.
void DecodeWithIconv(std::string_view bytes, Charset charset, std::u16string& out);
// Each character the charset cannot hold (and each lone surrogate) becomes one "?".
void EncodeWithIconv(std::u16string_view text, Charset charset, std::string& out);

// CP932 through tables read once from iconv: exactly the results of the two functions above
// at a fraction of iconv's cost a character. Those functions switch to the tables by
// themselves once a thread has converted enough CP932 text for reading them to pay. False,
// with nothing appended, when the platform's iconv does not fit the tables (another set of
// lead bytes, or characters of more than two bytes).
bool DecodeCp932ByTables(std::string_view bytes, std::u16string& out);
bool EncodeCp932ByTable(std::u16string_view text, std::string& out);
// iconv alone, never the tables: what the tables reproduce.
void DecodeThroughIconv(std::string_view bytes, Charset charset, std::u16string& out);
void EncodeThroughIconv(std::u16string_view text, Charset charset, std::string& out);

// Converters written by hand: the Unicode forms are simple and hot, and the platform's
// UTF-7 decoder takes every ASCII byte outside base64 literally where iconv rejects some.
void DecodeUtf8(std::string_view bytes, std::u16string& out);
void DecodeUtf16(std::string_view bytes, bool bigEndian, std::u16string& out);
void DecodeUtf7(std::string_view bytes, std::u16string& out);
void DecodeAscii(std::string_view bytes, std::u16string& out);
void EncodeUtf8(std::u16string_view text, std::string& out);
void EncodeUtf16Le(std::u16string_view text, std::string& out);

// ISO-2022-JP, carried through the CP932 tables so that its characters match Shift_JIS
// ones exactly (wave dash, NEC and IBM extensions).
void DecodeIso2022Jp(std::string_view bytes, std::u16string& out);
void EncodeIso2022Jp(std::u16string_view text, std::string& out);

inline bool IsSjisLead(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

inline bool IsSjisTrail(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

}  // namespace quillet::codepage
