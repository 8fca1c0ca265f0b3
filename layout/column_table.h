// Tables in aligned columns (TableAlign, plain text). While a table is open its rows are
// written as ever, one line a row, and the cells of each line are noted. At the table's end,
// when every line it wrote was one row of single-line cells (or its caption) and the
// columns fit LineWidth, the row lines are written again with each column padded to its
// widest cell; otherwise the lines stay as they are. A table inside a table leaves both as
// they are.
#pragma once

#include <cstddef>
#include <vector>

#include "util/text.h"

namespace quillet {

class Converter;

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
};

// TABLE, after its blank line: starts noting the table, or gives up on the table around it.
void StartColumns(Converter& cv);
// TD, TH: a cell starts; `before` is LineBuf's length before its separator.
void NoteCell(Converter& cv, size_t before);
// TR, /TR, CAPTION, /CAPTION, /TABLE: FlushLine, as a line of the table.
void FlushTableLine(Converter& cv);
// FlushLine, before it decodes anything: notes the line being written.
void NoteTableLine(Converter& cv);
// /TABLE, before the depth goes down: aligns the table's lines if they allow it.
void FinishColumns(Converter& cv);

}  // namespace quillet
