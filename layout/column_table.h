// Tables in aligned columns (TableAlign, plain text). While a table is open its rows are
// written as ever, one line a row, and the cells of each line are noted. At the table's end,
// when every line it wrote was one row of single-line cells (or its caption) and the
// columns fit LineWidth, the row lines are written again with each column padded to its
// widest cell; otherwise the lines stay as they are. A table inside a table leaves both as
// they are.
#pragma once

#include <cstddef>
#include <vector>

#include "util/string_list.h"
#include "util/text.h"

namespace quillet {

// One table being noted. The converter owns it and tells it what the table's handlers do.
struct ColumnTable {
  struct Line {
    size_t index;             // in OutLines
    std::vector<Text> cells;  // as written, references not yet decoded; none: a caption
  };
  int depth = 0;              // TableDepth of the table
  std::vector<size_t> cellStarts;  // LineBuf: where each cell of the open row starts
  std::vector<size_t> cellEnds;    // LineBuf: where the cell before each one ends
  std::vector<Line> lines;
  bool rowEnd = false;        // the table's handlers are ending a line
  bool aligned = true;        // every line so far is a row of single-line cells

  // A table inside this one: neither is aligned.
  void GiveUp();
  // TD, TH: a cell starts at `start` of the line being assembled; `before` is the line's
  // length before its separator.
  void NoteCell(size_t before, size_t start);
  // Before a line is flushed, references not yet decoded: notes `line`, which becomes output
  // line `index`. `literal`: the line is taken as written (PRE, XMP), so it is no row.
  void NoteLine(TextView line, bool literal, size_t index);
};

// Decodes the character references of a cell's text in place.
using DecodeReferences = void (*)(Text& text);

// /TABLE, before the depth goes down: aligns the table's lines, which stand in `lines`, if
// they allow it, their cells decoded by `decode`, joined by `cellSep` and all within
// `lineWidth` columns.
void AlignColumns(ColumnTable& table, StringList& lines, TextView cellSep, int lineWidth, DecodeReferences decode);

}  // namespace quillet
