// Markdown line treatment and the escaping of literal text.
#pragma once

#include <cstddef>

#include "util/text.h"

namespace quillet {

// A heading, bullet item, numbered item or code fence line: such lines need no hard break.
bool IsMarkdownBlockLine(TextView line);

// Appends `text` to `out` with a backslash before each character that CommonMark would read
// as markup there, and only there: "*" and "_" that could open or close emphasis, every
// backquote, "[" and "]", "<" that could open a tag or an autolink, a backslash that could
// escape what follows; and at the start of a line (`lineStart`) a heading "#", a list
// "-", "+" or "*", the "." or ")" after leading digits, a quotation ">", and a rule or
// setext underline of "-" or "=". `before` is the character in front of the text (0: none,
// the start of a line). The character after the text is unknown and taken as punctuation.
void AppendMarkdownText(Text& out, TextView text, char16_t before, bool lineStart);

// The longest run of backquotes in `text`.
size_t LongestBacktickRun(TextView text);

}  // namespace quillet
