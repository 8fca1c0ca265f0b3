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

// Whether `c` is a character of emphasis or strike-through delimiters: "*", "_" or "~".
bool IsEmphasisMark(char16_t c);
// Whether a run of the delimiter `mark` between `before` and `after` (0: a line's start or
// end) can open, or close, emphasis by CommonMark's flanking rules.
bool CanOpenEmphasis(char16_t mark, char16_t before, char16_t after);
bool CanCloseEmphasis(char16_t mark, char16_t before, char16_t after);

// Follows the code fences of Markdown lines, one line at a time, behind their quotation and
// list marks: a fence of three or more backquotes opens a code block, a line of at least as
// many backquotes alone closes it.
class FenceTracker {
 public:
  // Whether `line` belongs to fenced code: a fence line or a line between two.
  bool Next(TextView line);

 private:
  size_t fence_ = 0;  // backquotes of the open fence; 0: none open
};

// The longest run of backquotes in `text`.
size_t LongestBacktickRun(TextView text);

}  // namespace quillet
