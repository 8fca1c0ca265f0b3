// UTF-8 / UTF-16 conversion at the program's edges (files, terminal, command line).
#pragma once

#include <string>
#include <string_view>

namespace quillet {

// Lone surrogates become U+FFFD (EF BF BD).
std::string ToUtf8(std::u16string_view text);
// Invalid bytes become U+FFFD; a leading byte-order mark is kept (callers strip it).
std::u16string FromUtf8(std::string_view bytes);

// The most bytes the UTF-8 form of `units` UTF-16 units can take: three a unit (a surrogate
// pair takes four).
constexpr size_t MaxUtf8Length(size_t units) { return 3 * units; }

// Writes the UTF-8 form of `text` to `out`, which has room for MaxUtf8Length(text.size())
// bytes; returns the bytes written. For callers that fill a buffer of their own.
size_t WriteUtf8(std::u16string_view text, char* out);

// The same conversions, appended to `out`: for callers that assemble one buffer from pieces.
void AppendToUtf8(std::u16string_view text, std::string& out);
void AppendFromUtf8(std::string_view bytes, std::u16string& out);

}  // namespace quillet
