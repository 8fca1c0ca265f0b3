#include "layout/column_table.h"

#include <algorithm>

#include "layout/display_width.h"

namespace quillet {
namespace {

// The cells of a line being flushed, each as its text was written (the separators left out).
// Text before the first cell is no cell: the line is then no row to align.
bool TakeCells(TextView line, const ColumnTable& table, std::vector<Text>& cells) {
  if (table.cellStarts.empty()) return true;  // a caption, or text outside the cells
  if (!IsBlank(line.substr(0, table.cellEnds.front()))) return false;
  for (size_t k = 0; k < table.cellStarts.size(); ++k) {
    const size_t start = std::min(table.cellStarts[k], line.size());
    const size_t end = k + 1 < table.cellStarts.size() ? table.cellEnds[k + 1] : line.size();
    cells.emplace_back(line.substr(start, std::max(start, end) - start));
  }
  return true;
}

// A cell as it stands in a column: references decoded, no blanks at its ends.
Text CellText(Text cell, DecodeReferences decode) {
  decode(cell);
  return TrimBlank(cell);
}

}  // namespace

void ColumnTable::GiveUp() {
  aligned = false;
  std::vector<ColumnTable::Line>().swap(lines);
}

void ColumnTable::NoteCell(size_t before, size_t start) {
  if (!aligned) return;
  cellEnds.push_back(before);
  cellStarts.push_back(start);
}

void ColumnTable::NoteLine(TextView line, bool literal, size_t index) {
  if (!aligned) return;
  // A line ended by anything but the table (a paragraph, a break, a list in a cell) splits
  // its row; lines taken as written (PRE, XMP) are no row either.
  std::vector<Text> cells;
  if (!rowEnd || literal || !TakeCells(line, *this, cells)) {
    GiveUp();
    return;
  }
  lines.push_back({index, std::move(cells)});
}

void AlignColumns(ColumnTable& table, StringList& out, TextView cellSep, int lineWidth, DecodeReferences decode) {
  if (!table.aligned || table.lines.empty()) return;
  // Each noted line must be the one line its flush wrote, and nothing else written between.
  const size_t first = table.lines.front().index;
  if (out.size() != first + table.lines.size()) return;
  for (size_t i = 0; i < table.lines.size(); ++i)
    if (table.lines[i].index != first + i) return;

  std::vector<std::vector<Text>> rows;
  std::vector<long long> widths;
  for (ColumnTable::Line& line : table.lines) {
    std::vector<Text>& cells = rows.emplace_back();
    for (Text& cell : line.cells) {
      cells.push_back(CellText(std::move(cell), decode));
      if (widths.size() < cells.size()) widths.push_back(0);
      widths[cells.size() - 1] = std::max<long long>(widths[cells.size() - 1], DisplayWidth(cells.back()));
    }
  }
  long long total = 0;
  for (long long width : widths) total += width;
  if (!widths.empty()) total += (long long)(widths.size() - 1) * DisplayWidth(cellSep);
  if (total > lineWidth) return;

  for (size_t i = 0; i < rows.size(); ++i) {
    // A caption keeps its line, and so does a row that was written empty (cells of spaces).
    if (rows[i].empty() || out[first + i].empty()) continue;
    Text line;
    for (size_t k = 0; k < rows[i].size(); ++k) {
      if (k > 0) line += cellSep;
      line += rows[i][k];
      if (k + 1 < rows[i].size()) line.append(size_t(widths[k] - DisplayWidth(rows[i][k])), u' ');
    }
    while (!line.empty() && line.back() == u' ') line.pop_back();
    out[first + i] = std::move(line);
  }
}

}  // namespace quillet
