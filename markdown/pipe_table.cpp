#include "markdown/pipe_table.h"

#include <algorithm>

#include "markdown/markdown.h"

namespace quillet {
namespace {

// The most columns one COLSPAN adds; a larger value counts as this.
constexpr int kMaxColspan = 100;

void EndCell(PipeTable& table) { table.inCell = false; }

// A code line inside a cell: a code span long enough for the backquotes in it.
Text CodeSpan(TextView code) {
  const Text fence(LongestBacktickRun(code) + 1, u'`');
  const bool pad = !code.empty() && (code.front() == u'`' || code.back() == u'`');
  return fence + (pad ? u" " : u"") + Text(code) + (pad ? u" " : u"") + fence;
}

// The cell as one line: its lines joined by "<br>", every "|" escaped.
Text CellText(const PipeCell& cell) {
  Text text;
  for (size_t i = 0; i < cell.lines.size(); ++i) {
    TextView line = TrimBlankView(cell.lines[i]);
    if (line.empty() && !cell.code[i]) continue;
    if (!text.empty()) text += u"<br>";
    text += cell.code[i] ? CodeSpan(cell.lines[i]) : Text(line);
  }
  return ReplaceAll(text, u"|", u"\\|");
}

Text PipeRow(const std::vector<Text>& cells) {
  Text row = u"|";
  for (const Text& cell : cells) row += u" " + cell + (cell.empty() ? u"|" : u" |");
  return row;
}

// Code lines of a cell from `i` on, fenced; returns the index after them.
size_t WriteCode(MarkdownLines& out, const PipeCell& cell, size_t i) {
  size_t end = i;
  size_t longest = 0;
  for (; end < cell.lines.size() && cell.code[end]; ++end) longest = std::max(longest, LongestBacktickRun(cell.lines[end]));
  const Text fence(std::max<size_t>(3, longest + 1), u'`');
  out.WriteBlankLine();
  out.WriteBlockLine(fence);
  for (; i < end; ++i) out.WriteBlockLine(cell.lines[i]);
  out.WriteBlockLine(fence);
  out.WriteBlankLine();
  return end;
}

// The rows as without MdTable: each row one line of its cells joined by CellSepStr; a cell
// of several lines splits its row there, and its code stands fenced on lines of its own.
void WriteRowsAsLines(MarkdownLines& out, TextView cellSep, const std::vector<std::vector<PipeCell>>& rows) {
  for (const auto& row : rows) {
    Text line;
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0 && !line.empty()) line += cellSep;
      const PipeCell& cell = row[c];
      for (size_t i = 0; i < cell.lines.size();) {
        if (cell.code[i]) {
          if (!line.empty()) out.EmitLine(line);
          line.clear();
          i = WriteCode(out, cell, i);
          continue;
        }
        TextView part = cell.lines[i];
        if (i > 0) {
          if (!line.empty()) out.EmitLine(line);
          line.clear();
        } else if (!line.empty() && !part.empty() && line.back() != u' ' && part.front() != u' ') {
          line += u' ';
        }
        line += part;
        ++i;
      }
    }
    if (!line.empty()) out.EmitLine(line);
  }
}

// Whether the table, filled up to a rectangle, stays within a bound of the cells it has: a
// row of a thousand cells over a thousand rows of one would otherwise write a million.
bool FitsAsPipeTable(const PipeTable& table, size_t columns) {
  return columns * table.rows.size() <= 4 * table.cells + 64;
}

void WritePipeTable(MarkdownLines& out, TextView cellSep, const PipeTable& table) {
  size_t columns = 0;
  bool anyText = false;
  std::vector<std::vector<Text>> texts;
  for (const auto& row : table.rows) {
    std::vector<Text>& cells = texts.emplace_back();
    for (const PipeCell& cell : row) {
      cells.push_back(CellText(cell));
      anyText = anyText || !cells.back().empty();
    }
    columns = std::max(columns, cells.size());
  }
  if (!anyText) return;
  if (table.hasCode || !FitsAsPipeTable(table, columns)) {
    WriteRowsAsLines(out, cellSep, table.rows);
    return;
  }
  // A blank line keeps the table from joining a paragraph before it. At the document's
  // start it goes in whenever earlier documents wrote lines, as a heading's does: a
  // document converts the same alone, after others, or on a thread of its own.
  if (out.TextBefore()) out.WriteBlankLine();
  for (size_t r = 0; r < texts.size(); ++r) {
    texts[r].resize(columns);
    out.WriteBlockLine(PipeRow(texts[r]));
    if (r == 0) out.WriteBlockLine(PipeRow(std::vector<Text>(columns, u"---")));
  }
  out.WriteBlankLine();
}

}  // namespace

PipeTable* GatheredTable::GatheredAt(int depth) {
  PipeTable* table = table_.get();
  return table && table->depth == depth ? table : nullptr;
}

bool GatheredTable::InCell(int depth) const {
  const PipeTable* table = table_.get();
  return table && table->inCell && table->depth == depth;
}

void GatheredTable::AddCellLine(TextView line, bool code) {
  PipeTable& table = *table_;
  table.hasCode = table.hasCode || code;
  PipeCell& cell = table.rows.back()[table.cell];
  cell.lines.emplace_back(line);
  cell.code.push_back(code);
}

// A table inside the gathered one: what was gathered goes out as lines, and the outer table
// goes on as lines; the inner one is gathered in its place.
void GatheredTable::Start(int depth, MarkdownLines& out, TextView cellSep) {
  if (std::shared_ptr<PipeTable> outer = std::move(table_)) WriteRowsAsLines(out, cellSep, outer->rows);
  table_ = std::make_shared<PipeTable>();
  table_->depth = depth;
}

bool GatheredTable::RowStart(int depth) {
  PipeTable* table = GatheredAt(depth);
  if (!table) return false;
  EndCell(*table);
  table->rows.emplace_back();
  table->rowOpen = true;
  return true;
}

bool GatheredTable::RowEnd(int depth) {
  PipeTable* table = GatheredAt(depth);
  if (!table) return false;
  EndCell(*table);
  table->rowOpen = false;
  return true;
}

bool GatheredTable::CellStart(int depth, TextView colspan) {
  PipeTable* table = GatheredAt(depth);
  if (!table) return false;
  if (!table->rowOpen) RowStart(depth);  // a cell without TR starts a row
  auto& row = table->rows.back();
  // The columns a cell spans after its own stay empty.
  int span = 1;
  if (ParseInt(colspan, span)) span = std::clamp(span, 1, kMaxColspan);
  else span = 1;
  table->cell = row.size();
  row.resize(row.size() + size_t(span));
  table->cells += size_t(span);
  table->inCell = true;
  return true;
}

bool GatheredTable::Caption(int depth) {
  PipeTable* table = GatheredAt(depth);
  if (!table) return false;
  EndCell(*table);
  return true;
}

bool GatheredTable::Finish(int depth, MarkdownLines& out, TextView cellSep) {
  if (!GatheredAt(depth)) return false;
  const std::shared_ptr<PipeTable> table = std::move(table_);
  WritePipeTable(out, cellSep, *table);
  return true;
}

}  // namespace quillet
