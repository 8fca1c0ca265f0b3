// UTF-8 / UTF-16 conversion at the program's edges (files, terminal, command line).
#pragma once

#include <string>
#include <string_view>

namespace quillet {

// Lone surrogates become U+FFFD (EF BF BD).
std::string ToUtf8(std::u16string_view text);
// Invalid bytes become U+FFFD; a leading byte-order mark is kept (callers strip it).
std::u16string FromUtf8(std::string_view bytes);

// The same conversions, appended to `out`: for callers that assemble one buffer from pieces.
void AppendToUtf8(std::u16string_view text, std::string& out);
void AppendFromUtf8(std::string_view bytes, std::u16string& out);

}  // namespace quillet
