// Tables are flattened: each row becomes one line whose cells are joined by CellSepStr;
// with TableAlign the columns are then padded (column_table.cpp), and in Markdown mode with
// MdTable they become pipe tables (pipe_table.cpp).
#include <algorithm>
#include <array>

#include "layout/column_table.h"
#include "engine/handlers.h"
#include "markdown/pipe_table.h"
#include "engine/tags.h"

namespace quillet {

namespace {

// Unlike lists, nested tables write their blank line too. The empty alignment entry keeps
// an enclosing CENTER or aligned DIV from aligning the rows.
void HandleTable(Converter& cv, TextView, TextView) {
  cv.FlushLine();
  if (!cv.Run.SkipBlank || cv.Markdown) cv.WriteBlankLine();
  cv.PushAlign(u"");
  ++cv.Run.TableDepth;
  cv.Run.SkipBlank = false;
  if (cv.TableAlign && !cv.Markdown) StartColumns(cv);
  if (cv.Markdown && cv.MdTable) StartPipeTable(cv);
}

// A stray end tag must not drive the depth below zero: paragraphs would then take the
// document for a table and lose their alignment for good.
void HandleTableEnd(Converter& cv, TextView, TextView) {
  FlushTableLine(cv);
  FinishColumns(cv);
  FinishPipeTable(cv);
  cv.PopAlign();
  cv.Run.TableDepth = std::max(0, cv.Run.TableDepth - 1);
}

void HandleCaption(Converter& cv, TextView, TextView) {
  FlushTableLine(cv);
  PipeCaption(cv);
}

void HandleRowEnd(Converter& cv, TextView, TextView) {
  FlushTableLine(cv);
  PipeRowEnd(cv);
}

void HandleRow(Converter& cv, TextView, TextView) {
  cv.Run.RowStart = true;
  FlushTableLine(cv);
  PipeRowStart(cv);
}

// The first cell of a row gets no separator, nor does a cell while the line is empty, so
// leading empty cells vanish and empty cells in the middle keep their separators.
void HandleCell(Converter& cv, TextView token, TextView name) {
  if (cv.Run.Table) {
    cv.FlushLine();  // the line so far belongs to the cell before
    if (PipeCellStart(cv, TagAttr(token, name, u"COLSPAN"))) {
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
  if (cv.Run.Columns) NoteCell(cv, before);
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
