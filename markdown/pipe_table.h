// Tables as GFM pipe tables (Markdown mode with MdTable): the cells of a table are gathered
// while it is walked and written as one table at its end. A table with a table inside it
// cannot be one: it is written as rows of cells joined by CellSepStr, as without MdTable,
// from the point where the inner table starts (the inner table can still be a pipe table).
// Nor can one with code (PRE, XMP) in a cell, since a cell holds no code block: it is
// written as rows too, the code fenced.
#pragma once

#include <memory>
#include <vector>

#include "markdown/markdown_lines.h"
#include "util/text.h"

namespace quillet {

struct PipeCell {
  std::vector<Text> lines;     // Markdown text of the cell, one entry per line
  std::vector<bool> code;      // the line is code (from PRE or XMP)
};

struct PipeTable {
  int depth = 0;               // table depth of the table
  std::vector<std::vector<PipeCell>> rows;
  bool rowOpen = false;
  bool inCell = false;
  size_t cell = 0;             // the open cell's column in the last row
  size_t cells = 0;            // cells of all rows, the columns added by COLSPAN included
  bool hasCode = false;        // a cell holds code
};

// The table being gathered, if any. `depth` in each step is the depth of the tables open
// where the walk stands; `cellSep` joins the cells of a table written as rows (CellSepStr).
class GatheredTable {
 public:
  // Whether a table is being gathered.
  explicit operator bool() const { return table_ != nullptr; }
  // The depth of the table being gathered (only while there is one).
  int Depth() const { return table_->depth; }

  // Whether lines now go into a cell of the table being gathered.
  bool InCell(int depth) const;
  // Adds one line to the open cell.
  void AddCellLine(TextView line, bool code);

  // The handlers' steps, each after the line has been flushed: TABLE, TR, /TR, TD or TH
  // (with its COLSPAN), CAPTION, /TABLE. Each returns false when no table is being gathered
  // at this depth, so that the handler goes on as without MdTable.
  void Start(int depth, MarkdownLines& out, TextView cellSep);
  bool RowStart(int depth);
  bool RowEnd(int depth);
  bool CellStart(int depth, TextView colspan);
  bool Caption(int depth);
  bool Finish(int depth, MarkdownLines& out, TextView cellSep);

 private:
  PipeTable* GatheredAt(int depth);

  std::shared_ptr<PipeTable> table_;
};

}  // namespace quillet
