// The converter: turns one decoded HTML document (SourceLines) into text lines (OutLines).
//
// One pass over the document's tokens, which the token pipeline gives one at a time as it
// cuts the source lines; no token list, no document tree. Block tags end the line being
// assembled in LineBuf (FlushLine), which decodes references, aligns, wraps and emits it.
// Element handlers live in their own files (blocks, lists, tables, inline, links, head)
// and only work on the fields below through FlushLine, EmitLine and LineBuf.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/settings.h"
#include "layout/line_breaker.h"
#include "markdown/markdown_blocks.h"
#include "markdown/markdown_lines.h"
#include "markdown/pipe_table.h"
#include "util/string_list.h"
#include "util/text.h"

namespace quillet {

class LineSource;
class RuleList;
struct ColumnTable;

// UL/OL nesting levels that have their own counter and style. Deeper levels share the
// slot of the deepest one (see lists.cpp).
constexpr int kMaxListLevels = 99;
static_assert(kMaxListLevels == kMarkedContainers, "Markdown lists stop indenting where lists do");

// The alignment entries of the open blocks, innermost last. Nested blocks mostly repeat the
// value of the one around them, so equal neighbours are kept as one run: a million nested
// DIV elements take one entry, not a million.
class AlignmentStack {
 public:
  bool empty() const { return runs_.empty(); }
  size_t size() const { return size_; }
  const Text& back() const { return runs_.back().value; }
  void clear() {
    runs_.clear();
    size_ = 0;
  }
  void push_back(TextView value) {
    if (runs_.empty() || runs_.back().value != value) runs_.push_back({Text(value), 0});
    ++runs_.back().count;
    ++size_;
  }
  void pop_back() {
    if (--runs_.back().count == 0) runs_.pop_back();
    --size_;
  }

 private:
  struct Run {
    Text value;
    size_t count;
  };
  std::vector<Run> runs_;
  size_t size_ = 0;
};

constexpr size_t kNoMarks = static_cast<size_t>(-1);
constexpr size_t kNoFence = static_cast<size_t>(-1);

// State of one ConvertDocument call; reset at the start of every run.
struct RunState {
  size_t DocStart = 0;        // OutLines count when the run began
  int ParaAligns = 0;         // alignment entries pushed by P and still open
  bool SkipBlank = false;     // next block writes no blank line before itself
  bool Glue = false;          // the next inline text joins LineBuf without a space
  bool WhiteSpace = false;    // the source had white space since the last inline text
  size_t MarksStart = kNoMarks;  // LineBuf[MarksStart, MarksEnd): opening marks written
  size_t MarksEnd = kNoMarks;    // since the last inline text, with nothing after them
  size_t ClosedEnd = kNoMarks;   // LineBuf length after the last closing mark (Markdown)
  int TitleDepth = 0;         // > 0 between TITLE and its end
  int ListDepth = 0;          // open UL/OL
  int DefDepth = 0;           // open DL
  int TableDepth = 0;         // open TABLE
  bool RowStart = false;      // the next cell is the first of its row
  Text Description;           // META description
  Text Keywords;              // META keywords
  std::array<int, kMaxListLevels + 1> ListCounters{};     // [level]: next number, -1 for UL
  std::array<char16_t, kMaxListLevels + 1> ListStyles{};  // [level]: numbering style of an OL
  Text LinkAddr;              // address written at the end of the open link
  std::shared_ptr<ColumnTable> Columns;  // the table being noted for aligned columns
  bool AskedEarlierOutput = false;  // the result depends on Converter::EarlierOutput

  // Markdown mode only.
  size_t BlockMarkEnd = 0;    // LineBuf length after the heading mark: what follows starts the line
  bool InHeading = false;     // a heading's line is being assembled (a BR inside it adds a space)
  bool PreFresh = false;      // nothing of the open PRE written yet (its first line end is dropped)
  size_t FenceLine = kNoFence;  // OutLines index of the open code fence
  int CodeDepth = 0;          // open CODE/TT/KBD/SAMP
  size_t CodeStart = Text::npos;  // LineBuf position of the open code span's opening mark
  bool CodeHtml = false;      // the open code span is written as HTML (it holds emphasis or a link)
  bool LinkHtml = false;      // the open link is written as HTML, inside such a span
  MarkdownContainers Containers;  // open quotations and list items
  GatheredTable Table;        // the table being gathered into a pipe table
};

class Converter final : public ConvertSettings, public MarkdownLines {
 public:
  Converter() = default;

  // Document inputs, set by the loader before the run.
  StringList SourceLines;
  // In place of SourceLines, when the loader leaves a large document's lines to be decoded
  // while they are converted: ConvertDocument reads them from here, then drops it.
  std::shared_ptr<LineSource> SourceStream;
  Text SourcePath;
  Text SourceTime;
  Text SourceUrl;
  Text SiteRoot;
  Text UrlScheme;
  Text BaseUrl;
  // The code page the document was decoded in (a byte-order mark's, META's or the
  // detector's); 0 before a document is loaded.
  int SourceCodePage = 0;
  Text LastError;

  // Output. The converter only appends to OutLines; emptying it is the job's decision.
  StringList OutLines;
  Text Title;
  // Whether lines of earlier documents come before this one's in a joined output although
  // OutLines does not hold them: a caller that converts each document into an empty OutLines
  // of its own and joins them afterwards says so here. Run.AskedEarlierOutput tells whether
  // the document's output depended on it.
  bool EarlierOutput = false;

  // Working state shared with the element handlers.
  Text LineBuf;
  AlignmentStack AlignStack;  // top entry aligns flushed lines ("center", "right", other: none)
  bool InHead = false;
  bool InPre = false;
  bool InXmp = false;
  int QuoteDepth = 0;
  RunState Run;

  // What becomes of SourceLines in a conversion: kept as they are, or emptied, their memory
  // given back while the lines are converted, for a caller that does not read them again
  // (a large document's text and its output are then not held whole at the same time).
  enum class SourceLinesAfter { kKept, kGivenBack };

  // Converts SourceLines and appends the result to OutLines. `rules` may be null.
  // Errors of the regular-expression library (RegexError) propagate to the caller.
  void ConvertDocument(const RuleList* rules = nullptr, SourceLinesAfter source = SourceLinesAfter::kKept);

  // Ends the current line: decodes, aligns, wraps and emits LineBuf, then empties it.
  void FlushLine();
  // Appends one finished line to OutLines, with the Markdown line treatment in Markdown mode.
  void EmitLine(TextView line) override;

  // Inline text and the spaces between its pieces (inline_text.cpp). Pieces are the words
  // of text tokens and the entries images write; one space goes between two of them where
  // the source had white space (blanks, tabs, line breaks, a tag that is not an inline
  // element, a deleted block), and nowhere else. A line never starts with that space.
  //
  // Notes white space in the source at the current point of the walk.
  void NoteWhiteSpace() { Run.WhiteSpace = true; }
  // Whether the source had white space since the last piece of inline text: the one answer
  // to "does a space stand before this token", for every handler.
  bool WhiteSpaceBefore() const { return Run.WhiteSpace; }
  // Appends a piece of inline text, with the space the source had before it.
  void AppendInline(TextView text);
  // Appends the words of a text token in Markdown mode, as AppendInline does: references
  // decoded, literal characters escaped where they would be read as markup (inside a code
  // span as they are).
  void AppendMarkdownWords(TextView words);
  // Appends the opening mark of an inline element (emphasis, strike, a Markdown link). A
  // space pending before the mark goes before it, and so does white space that follows
  // it before the element's first text: "x<b> y" gives "x **y", never "x** y".
  void AppendOpeningMark(TextView mark);
  // Appends a closing mark straight after the text before it; white space before the mark
  // stays pending for the next piece: "y </b>z" gives "y** z". In Markdown mode a closing
  // mark right after its `opening` mark takes that mark back instead.
  void AppendClosingMark(TextView mark, TextView opening = {});
  // Whether the output holds a line yet, in OutLines or before it (EarlierOutput).
  bool HasOutput() {
    if (!OutLines.empty()) return true;
    Run.AskedEarlierOutput = true;
    return EarlierOutput;
  }
  // Ends the open Markdown code span (Run.CodeStart) with a run of backquotes longer than
  // any inside it, and lengthens its opening run to match.
  void CloseCodeSpan();
  // Whether the open code span's opening mark still stands in LineBuf where it was written.
  bool CodeSpanMarkStands() const;
  // Appends an empty line to OutLines (the blank lines handlers write between blocks). In
  // Markdown mode none is written where the next block starts a list item's first line, or
  // inside a table cell gathered for a pipe table.
  void WriteBlankLine() override;
  // Appends a line that gets no hard break and no escaping (code fences, code, rules, pipe
  // table rows); in Markdown mode behind the marks of the open quotations and list items.
  void WriteBlockLine(TextView line) override;
  // Whether the last line written holds text or, at the document's start, earlier output.
  bool TextBefore() override {
    return OutLines.size() > Run.DocStart ? !OutLines.back().empty() : HasOutput();
  }
  // Whether lines now go into a cell of a table gathered for a pipe table.
  bool InPipeCell() const { return Run.Table.InCell(Run.TableDepth); }
  // Whether inline marks are written: not inside Markdown code (PRE, XMP, a code span),
  // where they would stand as literal characters.
  bool MarksWritten() const {
    return !Markdown || !(InPre || InXmp || Run.CodeStart != Text::npos || Run.CodeHtml);
  }
  // In a Markdown code span, which can hold no emphasis or link, an element inside it is
  // written as the HTML tag `tag`, the span turned into HTML (<code>) first. Returns false,
  // writing nothing, outside code spans.
  bool WriteCodeHtmlTag(TextView tag);
  // Pushes / pops the alignment stack (a pop of an empty stack does nothing).
  void PushAlign(TextView value) { AlignStack.push_back(value); }
  void PopAlign() {
    if (!AlignStack.empty()) AlignStack.pop_back();
  }
  Text TopAlign() const { return AlignStack.empty() ? Text() : AlignStack.back(); }

 private:
  void Reset();
  void HandleTag(TextView token, TextView name);
  void HandleText(TextView token);
  void AppendTitleText(TextView words);
  // Writes the pending space, if the source had white space and one fits, before the next
  // piece of inline text or opening mark, which starts with `next`.
  void WritePendingSpace(char16_t next);
  bool HasOpenMarks() const { return Run.MarksEnd == LineBuf.size(); }
  // Moves the open marks (and an open code span's start) one place on, for a space
  // inserted at `at`, in front of them.
  void ShiftOpenMarks(size_t at);
  // In Markdown mode, before a piece starting with `next` (inline text when `text`, else
  // an opening mark) that directly follows emphasis marks: a space beside the marks where
  // CommonMark would not read them as emphasis ("a**"b"**c" gives "a **"b"** c").
  void SeparateMarkdownMarks(char16_t next, bool text);
  void FlushMarkdownLine();
  // Emits a finished line as the width settings say: broken by words (FrcCrKinsoku), cut by
  // width (ForceCr) or whole; an empty line for a `blank` one. `width`: its columns, -1 when
  // not measured.
  void EmitWithinWidth(TextView line, long long width, bool blank);
  // Emits `line` (`width` columns, -1: not measured) in pieces of LineWidth columns (ForceCr).
  void EmitWrapped(TextView line, long long width, bool blank);
  void HandleLineEnd();
  void FinishDocument(const RuleList* rules);
  void LimitBlankLines();
  // Emits `line` broken at the line-break opportunities that fit LineWidth (FrcCrKinsoku).
  void EmitWordWrapped(TextView line);

  LineBreaker breaker_;  // opens ICU at the first line broken by words
};

}  // namespace quillet
