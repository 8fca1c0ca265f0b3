// Breaking a line by words and the Japanese line-break rules (ForceCr with FrcCrKinsoku).
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "util/text.h"

namespace quillet {

class LineBreaker;

// A stretch of a line that no break may fall inside: [start, end).
struct KeptRange {
  size_t start, end;
};

struct WrapRules {
  int width = 80;                       // LineWidth, in display columns
  int indent = 0;                       // columns put in front of every line but the first
  std::span<const KeptRange> kept;      // never broken; sorted, not overlapping
  std::span<const KeptRange> addresses; // broken only by width when wider than the line; sorted
  bool markdown = false;                // no line may start as a Markdown block
};

// The positions where `line` is broken, in order, none at 0 or at the end: the pieces
// between them, joined, give the line back. A piece ends at the last line-break opportunity
// that fits the width; spaces at its end take no columns. A full stop or comma (。、，．)
// that would start the next line hangs past the width on this one instead; any other
// character no line may start with takes the character before it along to the next line,
// which the opportunities already provide. A word longer than the width is cut where the
// width is reached, one user-perceived character at a time, and never right before a
// character no line may start with while the piece has more than one character.
// Without ICU the line is cut by width alone.
std::vector<size_t> WrapPoints(TextView line, const WrapRules& rules, LineBreaker& breaker);

// The cuts of ForceCr alone: pieces of at least `width` columns (one more when a wide
// character ends them), a surrogate pair kept whole.
std::vector<size_t> WidthCuts(TextView line, int width);

// The addresses written in a line ("https://...", "mailto:...", "www...."), each up to the
// first blank or character outside printable ASCII: the line-break rules would break them
// after every "/" and "-", so they are taken as one word.
std::vector<KeptRange> AddressRanges(TextView line);

// Whether a Markdown line is a heading ("#" to "######", a blank, text).
bool IsMarkdownHeading(TextView line);

// For a Markdown list item line, the indentation that puts a continuation line under the
// item's text: its leading white space, then a space for each character of the mark and
// for the blank after it. Empty for any other line.
Text MarkdownItemIndent(TextView line);

// The stretches of a Markdown line that must stay on one line: code spans and the
// addresses of links and images ("](...)", "<scheme:...>").
std::vector<KeptRange> MarkdownKeptRanges(TextView line);

}  // namespace quillet
