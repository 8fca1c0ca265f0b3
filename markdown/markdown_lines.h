// Where the Markdown writer's lines go: the converter's own line ends, which put the marks of
// the open quotations and list items in front of each line and send the lines inside a cell
// of a gathered pipe table into that cell. The writer's parts know nothing else of the walk.
#pragma once

#include "util/text.h"

namespace quillet {

class MarkdownLines {
 public:
  // An empty line between two blocks (none where the next block starts a list item's first
  // line, or inside a gathered cell).
  virtual void WriteBlankLine() = 0;
  // A line that gets no hard break and no escaping (code fences, code, rules, table rows).
  virtual void WriteBlockLine(TextView line) = 0;
  // A finished line of text.
  virtual void EmitLine(TextView line) = 0;
  // Whether text stands right before the next line: the last line of the document holds
  // text, or, at its start, earlier documents wrote lines.
  virtual bool TextBefore() = 0;

 protected:
  ~MarkdownLines() = default;
};

}  // namespace quillet
