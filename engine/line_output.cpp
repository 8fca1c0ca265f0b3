// Ending lines: reference decoding, alignment, forced wrapping and emission.
#include <algorithm>

#include "engine/column_table.h"
#include "engine/converter.h"
#include "engine/display_width.h"
#include "engine/markdown.h"
#include "engine/references.h"
#include "engine/word_wrap.h"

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
  Run.MarksStart = Run.MarksEnd = kNoMarks;
  if (LineBuf.empty()) return;
  if (InHead) {
    LineBuf.clear();
    return;
  }
  if (Run.Columns) NoteTableLine(*this);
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
  bool blank = IsBlankLine(LineBuf);
  if (ForceCr && FrcCrKinsoku) {
    EmitWordWrapped(blank ? TextView() : TextView(LineBuf));
  } else if (ForceCr) {
    // Pieces of at least LineWidth columns (one more when a wide character ends them);
    // the remaining width is kept as a running total so long lines cost one pass.
    TextView rest(LineBuf);
    long long restWidth = width >= 0 ? width : DisplayWidth(LineBuf);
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
  } else if (!blank && !Markdown && LineBuf.size() >= kLongLine) {
    // A long line goes as it is, without a copy: a document that is one line of 100 MB would
    // otherwise hold it three times at once (source, LineBuf, output).
    OutLines.push_back(std::move(LineBuf));
    LineBuf = Text();
  } else {
    EmitLine(blank ? TextView() : TextView(LineBuf));
  }
  LineBuf.clear();
}

// A heading stays whole in Markdown, and the lines after the first of a list item stand
// under its text. A line that fits goes as it is, without a look for its opportunities.
void Converter::EmitWordWrapped(TextView line) {
  if (line.empty() || DisplayWidth(line) <= LineWidth || (Markdown && IsMarkdownHeading(line))) {
    EmitLine(line);
    return;
  }
  const std::vector<KeptRange> kept = Markdown ? MarkdownKeptRanges(line) : std::vector<KeptRange>();
  const std::vector<KeptRange> addresses = AddressRanges(line);
  const Text indent = Markdown ? MarkdownItemIndent(line) : Text();
  WrapRules rules;
  rules.width = LineWidth;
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

void Converter::EmitLine(TextView line) {
  if (!Markdown || line.empty()) {
    OutLines.emplace_back(line);
    return;
  }
  // Quotation marks stop at the depth where list indentation stops: without a bound, each
  // of a million nested BLOCKQUOTE elements would write a line of up to a million marks,
  // terabytes of output from a few megabytes of input.
  const size_t marks = size_t(std::min(QuoteDepth, kMaxListLevels));
  Text out;
  out.reserve(line.size() + marks + 2);
  out.append(marks, u'>');
  out += line;
  if (!IsMarkdownBlockLine(line)) out += u"  ";  // a Markdown hard line break
  OutLines.push_back(std::move(out));
}

}  // namespace quillet
