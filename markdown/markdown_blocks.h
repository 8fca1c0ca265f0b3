// Markdown blocks: the containers (quotations, list items) whose marks the lines inside them
// carry in front.
#pragma once

#include <cstddef>
#include <vector>

#include "markdown/markdown_lines.h"
#include "util/text.h"

namespace quillet {

// Only the outermost containers write marks: a line behind a million nested quotations
// would otherwise be a million characters long (lists stop indenting at the same depth).
constexpr size_t kMarkedContainers = 99;

// A Markdown container that the lines inside it carry in front: a quotation (">") or a
// list item (its mark on the first line, as many spaces as the mark is wide after it).
struct MarkdownContainer {
  Text mark;           // empty for a quotation
  int listLevel = 0;   // the depth of the item's list
  bool started = true; // the item's first line is written
};

// The open quotations and list items of a run, outermost first.
class MarkdownContainers {
 public:
  // The marks of the open containers in front of `line`. A list item whose first line this
  // is gives its mark, and counts as started from now on.
  Text Prefix(TextView line);
  // Opens a quotation: the lines inside it start with ">".
  void OpenQuote();
  // Closes the innermost quotation, with the list items opened inside it.
  void CloseQuote(MarkdownLines& out);
  // Opens a list item of the list at `listLevel`: its first line starts with `mark`, the
  // lines after it with as many spaces.
  void OpenItem(TextView mark, int listLevel);
  // Closes the list items of the lists at `listLevel` and deeper. An item whose mark was
  // never written gets a line of the mark alone.
  void CloseItems(int listLevel, MarkdownLines& out);
  // Closes every open container (the end of the document).
  void CloseAll(MarkdownLines& out);
  // Whether a list item's first line is still to be written (the next block starts on it).
  bool HasPendingItemMark() const;
  // Whether a quotation is among the containers that write marks.
  bool QuoteMarked() const;
  // Columns the marks take in front of each line (a quotation counted with its blank): the
  // room a line broken by words leaves for them.
  int MarksWidth() const;

 private:
  size_t Marked() const;
  void Pop(MarkdownLines& out);

  std::vector<MarkdownContainer> open_;
  size_t quotes_ = 0;  // quotations among them
};

}  // namespace quillet
