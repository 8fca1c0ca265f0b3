// Ending lines: reference decoding, alignment, forced wrapping and emission; the blank lines
// between blocks and the limit on them.
#include <algorithm>
#include <cstdint>

#include "engine/converter.h"
#include "engine/references.h"
#include "layout/column_table.h"
#include "layout/display_width.h"
#include "layout/word_wrap.h"
#include "markdown/markdown.h"

namespace quillet {
namespace {

bool EqualsAsciiNoCase(TextView a, TextView lowerAscii) {
  if (a.size() != lowerAscii.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t c = a[i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    if (c != lowerAscii[i]) return false;
  }
  return true;
}

// Whether a line holds nothing but spaces: blanks, tabs and ideographic spaces, and the
// no-break, en and em spaces that references such as "&nbsp;" give (a paragraph of one
// "&nbsp;" is an empty line, whatever the output encoding).
bool IsBlankLine(TextView line) {
  for (char16_t c : line)
    if (!IsBlankChar(c) && c != u'\u00A0' && c != u'\u2002' && c != u'\u2003') return false;
  return true;
}

// Lines from this length on are moved to the output rather than copied. Shorter ones are
// copied, which leaves LineBuf its room for the next line and the copy no unused room.
constexpr size_t kLongLine = size_t{64} << 10;

}  // namespace

void Converter::FlushLine() {
  Run.MarksStart = Run.MarksEnd = Run.ClosedEnd = kNoMarks;
  if (LineBuf.empty()) return;
  if (InHead) {
    LineBuf.clear();
    return;
  }
  if (Run.Columns) Run.Columns->NoteLine(LineBuf, InPre || InXmp, OutLines.size());
  if (Markdown) {
    FlushMarkdownLine();
    return;
  }
  if (!InXmp) DecodeEntitiesInPlace(LineBuf, Markdown);
  if (InPre || InXmp) {
    OutLines.push_back(std::move(LineBuf));
    LineBuf.clear();
    return;
  }
  // The line is measured only for a centred or right-aligned line and for forced breaks.
  int width = -1;
  if (!AlignStack.empty()) {
    const Text& align = AlignStack.back();
    const bool center = EqualsAsciiNoCase(align, u"center");
    if (center || EqualsAsciiNoCase(align, u"right")) {
      width = DisplayWidth(LineBuf);
      if (width > 0 && width < LineWidth) {
        const int indent = center ? (LineWidth - width) / 2 : LineWidth - width;
        LineBuf.insert(0, size_t(indent), u' ');
        width += indent;  // spaces take a column each
      }
    }
  }
  const bool blank = IsBlankLine(LineBuf);
  if (!ForceCr && !blank && LineBuf.size() >= kLongLine) {
    // A long line goes as it is, without a copy: a document that is one line of 100 MB would
    // otherwise hold it three times at once (source, LineBuf, output).
    OutLines.push_back(std::move(LineBuf));
    LineBuf = Text();
  } else {
    EmitWithinWidth(LineBuf, width, blank);
  }
  LineBuf.clear();
}

void Converter::EmitWithinWidth(TextView line, long long width, bool blank) {
  if (ForceCr && FrcCrKinsoku)
    EmitWordWrapped(blank ? TextView() : line);
  else if (ForceCr)
    EmitWrapped(line, width, blank);
  else
    EmitLine(blank ? TextView() : line);
}

// A heading stays whole in Markdown, and the lines after the first of a list item stand
// under its text. A line that fits goes as it is, without a look for its opportunities.
// In Markdown the marks of the open quotations and list items, which EmitLine puts in
// front, take their part of the width.
void Converter::EmitWordWrapped(TextView line) {
  const int width = Markdown ? std::max(1, LineWidth - Run.Containers.MarksWidth()) : LineWidth;
  if (line.empty() || DisplayWidth(line) <= width || (Markdown && IsMarkdownHeading(line))) {
    EmitLine(line);
    return;
  }
  const std::vector<KeptRange> kept = Markdown ? MarkdownKeptRanges(line) : std::vector<KeptRange>();
  const std::vector<KeptRange> addresses = AddressRanges(line);
  const Text indent = Markdown ? MarkdownItemIndent(line) : Text();
  WrapRules rules;
  rules.width = width;
  rules.indent = DisplayWidth(indent);
  rules.kept = kept;
  rules.addresses = addresses;
  rules.markdown = Markdown;
  size_t start = 0;
  for (const size_t cut : WrapPoints(line, rules, breaker_)) {
    EmitLine(start == 0 ? line.substr(0, cut) : TextView(indent + Text(line.substr(start, cut - start))));
    start = cut;
  }
  EmitLine(start == 0 ? line : TextView(indent + Text(line.substr(start))));
}

// Pieces of at least LineWidth columns (one more when a wide character ends them); the
// remaining width is kept as a running total so long lines cost one pass.
void Converter::EmitWrapped(TextView line, long long width, bool blank) {
  TextView rest(line);
  long long restWidth = width >= 0 ? width : DisplayWidth(line);
  while (restWidth > LineWidth && !rest.empty()) {
    size_t length = 0;
    int pieceWidth = 0;
    while (length == 0 || (pieceWidth < LineWidth && length < rest.size())) {
      pieceWidth += CharColumns(rest, length);
      length += CharUnits(rest, length);
    }
    EmitLine(rest.substr(0, length));
    rest.remove_prefix(length);
    restWidth -= pieceWidth;
  }
  if (!rest.empty()) EmitLine(blank ? TextView() : rest);
}

// Markdown lines: text tokens were decoded and escaped as they came (markdown.cpp), and
// nothing is aligned, since spaces in front would make code of a line. Code (PRE, XMP) is
// decoded whole here, "&lt;" included, and written as it stands. A heading keeps its line
// until its text comes; a code span still open at the end of the line ends with it.
void Converter::FlushMarkdownLine() {
  if (InPre || InXmp) {
    if (!InXmp) DecodeEntitiesInPlace(LineBuf, false);
    WriteBlockLine(LineBuf);
    LineBuf.clear();
    Run.PreFresh = false;
    return;
  }
  if (Run.InHeading && LineBuf.size() <= Run.BlockMarkEnd) return;
  if (Run.CodeStart != Text::npos || Run.CodeHtml) CloseCodeSpan();
  Run.CodeDepth = 0;
  Run.InHeading = false;
  Run.BlockMarkEnd = 0;
  EmitWithinWidth(LineBuf, -1, IsBlankLine(LineBuf));
  LineBuf.clear();
}

void Converter::EmitLine(TextView line) {
  if (!Markdown) {
    OutLines.emplace_back(line);
    return;
  }
  if (InPipeCell()) {
    if (!line.empty()) Run.Table.AddCellLine(line, false);
    return;
  }
  if (line.empty()) {
    OutLines.emplace_back();
    return;
  }
  // The marks of the quotations and list items around the line come first (the first line
  // of an item carries its mark); a line that is no block of its own ends with a hard break.
  const bool itemStarts = Run.Containers.HasPendingItemMark();
  Text out = Run.Containers.Prefix(line);
  out.reserve(out.size() + line.size() + 2);
  out += line;
  if (!itemStarts && !IsMarkdownBlockLine(line)) out += u"  ";
  OutLines.push_back(std::move(out));
}

// Inside a quotation the blank line carries its ">": an empty line would end it. One such
// line separates blocks as well as several.
void Converter::WriteBlankLine() {
  if (!Markdown) {
    OutLines.emplace_back();
    return;
  }
  if (Run.Containers.HasPendingItemMark() || InPipeCell()) return;
  if (!Run.Containers.QuoteMarked()) {
    OutLines.emplace_back();
    return;
  }
  const bool separated = OutLines.size() > Run.DocStart &&
                         OutLines.back().find_first_not_of(u" >") == Text::npos;
  if (!separated) WriteBlockLine(u"");
}

void Converter::WriteBlockLine(TextView line) {
  if (!Markdown) {
    OutLines.emplace_back(line);
    return;
  }
  if (InPipeCell()) {
    Run.Table.AddCellLine(line, true);
    return;
  }
  Text out = Run.Containers.Prefix(line);
  out += line;
  if (line.empty())
    while (!out.empty() && (out.back() == u' ' || out.back() == u'\t')) out.pop_back();
  OutLines.push_back(std::move(out));
}

// Keeps at most BlankLnLimit empty lines in a row. One pass that compacts the list in
// place, so the cost stays linear.
void Converter::LimitBlankLines() {
  StringList& lines = OutLines;
  const size_t count = lines.size();
  size_t kept = Run.DocStart;
  int run = 0;
  for (size_t i = Run.DocStart; i < count; ++i) {
    Text line = std::move(lines[i]);
    if (!line.empty()) {
      run = 0;
      lines[kept++] = std::move(line);
      continue;
    }
    const bool deleteIt = run >= BlankLnLimit;
    if (run < INT32_MAX) ++run;
    if (!deleteIt) lines[kept++] = std::move(line);
  }
  lines.resize(kept);
}

}  // namespace quillet
