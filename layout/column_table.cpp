#include "layout/column_table.h"

#include <algorithm>

#include "engine/converter.h"
#include "engine/references.h"

namespace quillet {
namespace {

void GiveUp(ColumnTable& table) {
  table.aligned = false;
  std::vector<ColumnTable::Line>().swap(table.lines);
}

// The cells of the line in LineBuf, each as its text was written (the separators left out).
// Text before the first cell is no cell: the line is then no row to align.
bool TakeCells(const Converter& cv, ColumnTable& table, std::vector<Text>& cells) {
  const TextView line(cv.LineBuf);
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
Text CellText(Text cell) {
  DecodeEntitiesInPlace(cell, false);
  return TrimBlank(cell);
}

}  // namespace

void StartColumns(Converter& cv) {
  if (cv.Run.Columns) {
    GiveUp(*cv.Run.Columns);
    return;
  }
  cv.Run.Columns = std::make_shared<ColumnTable>();
  cv.Run.Columns->depth = cv.Run.TableDepth;
}

void NoteCell(Converter& cv, size_t before) {
  ColumnTable& table = *cv.Run.Columns;
  if (!table.aligned) return;
  table.cellEnds.push_back(before);
  table.cellStarts.push_back(cv.LineBuf.size());
}

void FlushTableLine(Converter& cv) {
  if (!cv.Run.Columns) {
    cv.FlushLine();
    return;
  }
  ColumnTable& table = *cv.Run.Columns;
  table.rowEnd = true;
  cv.FlushLine();
  table.rowEnd = false;
  table.cellStarts.clear();
  table.cellEnds.clear();
}

void NoteTableLine(Converter& cv) {
  ColumnTable& table = *cv.Run.Columns;
  if (!table.aligned) return;
  // A line ended by anything but the table (a paragraph, a break, a list in a cell) splits
  // its row; lines taken as written (PRE, XMP) are no row either.
  std::vector<Text> cells;
  if (!table.rowEnd || cv.InPre || cv.InXmp || !TakeCells(cv, table, cells)) {
    GiveUp(table);
    return;
  }
  table.lines.push_back({cv.OutLines.size(), std::move(cells)});
}

void FinishColumns(Converter& cv) {
  if (!cv.Run.Columns || cv.Run.Columns->depth != cv.Run.TableDepth) return;
  const std::shared_ptr<ColumnTable> table = std::move(cv.Run.Columns);
  if (!table->aligned || table->lines.empty()) return;
  // Each noted line must be the one line its flush wrote, and nothing else written between.
  const size_t first = table->lines.front().index;
  if (cv.OutLines.size() != first + table->lines.size()) return;
  for (size_t i = 0; i < table->lines.size(); ++i)
    if (table->lines[i].index != first + i) return;

  std::vector<std::vector<Text>> rows;
  std::vector<long long> widths;
  for (ColumnTable::Line& line : table->lines) {
    std::vector<Text>& cells = rows.emplace_back();
    for (Text& cell : line.cells) {
      cells.push_back(CellText(std::move(cell)));
      if (widths.size() < cells.size()) widths.push_back(0);
      widths[cells.size() - 1] = std::max<long long>(widths[cells.size() - 1], DisplayWidth(cells.back()));
    }
  }
  long long total = 0;
  for (long long width : widths) total += width;
  if (!widths.empty()) total += (long long)(widths.size() - 1) * DisplayWidth(cv.CellSepStr);
  if (total > cv.LineWidth) return;

  for (size_t i = 0; i < rows.size(); ++i) {
    // A caption keeps its line, and so does a row that was written empty (cells of spaces).
    if (rows[i].empty() || cv.OutLines[first + i].empty()) continue;
    Text line;
    for (size_t k = 0; k < rows[i].size(); ++k) {
      if (k > 0) line += cv.CellSepStr;
      line += rows[i][k];
      if (k + 1 < rows[i].size()) line.append(size_t(widths[k] - DisplayWidth(rows[i][k])), u' ');
    }
    while (!line.empty() && line.back() == u' ') line.pop_back();
    cv.OutLines[first + i] = std::move(line);
  }
}

}  // namespace quillet
