// Code pages, named by their Windows numbers, in both directions.
// Input: 932 Shift_JIS (Microsoft's variant), 20932 EUC-JP, 50220 ISO-2022-JP, 65001 UTF-8,
// 65000 UTF-7, 1200 UTF-16LE, 1201 UTF-16BE, 1252 Windows Latin-1, 20127 US-ASCII.
// Output: 932, 50220, 20932, 65001 (with EF BB BF), 1200 (with FF FE).
#pragma once

#include <string>
#include <string_view>

namespace quillet {

// Decodes bytes of `codePage` to UTF-16. A leading byte-order mark of that encoding is
// skipped; invalid bytes become U+FFFD and never fail. An unknown code page decodes as 932.
std::u16string DecodeBytes(std::string_view bytes, int codePage);
// The same, appended to `out` (whose memory a caller decoding block after block reuses).
void AppendDecoded(std::string_view bytes, int codePage, std::u16string& out);

// The loader's default decoding: a leading byte-order mark selects UTF-8, UTF-16LE or
// UTF-16BE (and is dropped); without one the bytes are Shift_JIS (932).
std::u16string DecodeDefault(std::string_view bytes);

// Encodes UTF-16 for an output file, byte-order mark included for 65001 and 1200.
// The Japanese code pages write a few typographic characters they lack as plain stand-ins:
// U+00A0 and U+2002 as a space, U+2003 as U+3000, "(c)" and "(R)" for U+00A9 and U+00AE,
// "-" for U+2013 and U+FF0D for U+2014. Any other character the target cannot hold
// becomes "?" (a lone surrogate too, except in UTF-16, which keeps it, and UTF-8, which
// writes U+FFFD).
std::string EncodeText(std::u16string_view text, int codePage);

// The name a reader knows a code page by ("Shift_JIS", "EUC-JP", "UTF-8", ...); the number
// itself for one without a name here.
std::u16string CodePageName(int codePage);

// True for the code pages EncodeText can write.
bool IsOutputCodePage(int codePage);

}  // namespace quillet
