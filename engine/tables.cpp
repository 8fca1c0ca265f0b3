// Tables are flattened: each row becomes one line whose cells are joined by CellSepStr;
// with TableAlign the columns are then padded (column_table.cpp), and in Markdown mode with
// MdTable they become pipe tables (pipe_table.cpp).
#include <algorithm>
#include <array>

#include "engine/handlers.h"
#include "engine/references.h"
#include "engine/tags.h"
#include "layout/column_table.h"
#include "markdown/pipe_table.h"

namespace quillet {

namespace {

// Aligned columns (TableAlign): the table being noted lives in Run.Columns.
//
// TABLE, after its blank line: starts noting the table, or gives up on the table around it.
void StartColumns(Converter& cv) {
  if (cv.Run.Columns) {
    cv.Run.Columns->GiveUp();
    return;
  }
  cv.Run.Columns = std::make_shared<ColumnTable>();
  cv.Run.Columns->depth = cv.Run.TableDepth;
}

// TR, /TR, CAPTION, /CAPTION, /TABLE: FlushLine, as a line of the table.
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

// /TABLE, before the depth goes down: aligns the table's lines if they allow it.
void FinishColumns(Converter& cv) {
  if (!cv.Run.Columns || cv.Run.Columns->depth != cv.Run.TableDepth) return;
  const std::shared_ptr<ColumnTable> table = std::move(cv.Run.Columns);
  AlignColumns(*table, cv.OutLines, cv.CellSepStr, cv.LineWidth,
               [](Text& text) { DecodeEntitiesInPlace(text, false); });
}

// Unlike lists, nested tables write their blank line too. The empty alignment entry keeps
// an enclosing CENTER or aligned DIV from aligning the rows.
void HandleTable(Converter& cv, TextView, TextView) {
  cv.FlushLine();
  if (!cv.Run.SkipBlank || cv.Markdown) cv.WriteBlankLine();
  cv.PushAlign(u"");
  ++cv.Run.TableDepth;
  cv.Run.SkipBlank = false;
  if (cv.TableAlign && !cv.Markdown) StartColumns(cv);
  if (cv.Markdown && cv.MdTable) cv.Run.Table.Start(cv.Run.TableDepth, cv, cv.CellSepStr);
}

// A stray end tag must not drive the depth below zero: paragraphs would then take the
// document for a table and lose their alignment for good.
void HandleTableEnd(Converter& cv, TextView, TextView) {
  FlushTableLine(cv);
  FinishColumns(cv);
  cv.Run.Table.Finish(cv.Run.TableDepth, cv, cv.CellSepStr);
  cv.PopAlign();
  cv.Run.TableDepth = std::max(0, cv.Run.TableDepth - 1);
}

void HandleCaption(Converter& cv, TextView, TextView) {
  FlushTableLine(cv);
  cv.Run.Table.Caption(cv.Run.TableDepth);
}

void HandleRowEnd(Converter& cv, TextView, TextView) {
  FlushTableLine(cv);
  cv.Run.Table.RowEnd(cv.Run.TableDepth);
}

void HandleRow(Converter& cv, TextView, TextView) {
  cv.Run.RowStart = true;
  FlushTableLine(cv);
  cv.Run.Table.RowStart(cv.Run.TableDepth);
}

// The first cell of a row gets no separator, nor does a cell while the line is empty, so
// leading empty cells vanish and empty cells in the middle keep their separators.
void HandleCell(Converter& cv, TextView token, TextView name) {
  if (cv.Run.Table) {
    cv.FlushLine();  // the line so far belongs to the cell before
    if (cv.Run.Table.CellStart(cv.Run.TableDepth, TagAttr(token, name, u"COLSPAN"))) {
      cv.Run.RowStart = false;
      return;
    }
  }
  const size_t before = cv.LineBuf.size();
  if (cv.Run.RowStart) {
    cv.Run.RowStart = false;
  } else if (!cv.LineBuf.empty()) {
    cv.LineBuf += cv.CellSepStr;
  }
  if (cv.Run.Columns) cv.Run.Columns->NoteCell(before, cv.LineBuf.size());
}

constexpr std::array kTableHandlers{
    HandlerEntry{u"TABLE", HandleTable},      HandlerEntry{u"/TABLE", HandleTableEnd},
    HandlerEntry{u"CAPTION", HandleCaption},  HandlerEntry{u"/CAPTION", HandleCaption},
    HandlerEntry{u"/TR", HandleRowEnd},       HandlerEntry{u"TD", HandleCell},
    HandlerEntry{u"TH", HandleCell},          HandlerEntry{u"TR", HandleRow},
};

}  // namespace

std::span<const HandlerEntry> TableHandlers() { return kTableHandlers; }

}  // namespace quillet
