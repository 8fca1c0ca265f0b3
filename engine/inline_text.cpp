// Joining inline text: the one place that decides whether a space goes between two pieces
// of inline text, and where it goes among the marks of inline elements.
#include "engine/converter.h"

namespace quillet {

void Converter::AppendInline(TextView text) {
  if (text.empty()) return;
  WritePendingSpace(text.front());
  if (Markdown) SeparateMarkdownMarks(text.front(), true);
  LineBuf += text;
  Run.Glue = false;
  Run.MarksStart = Run.MarksEnd = Run.ClosedEnd = kNoMarks;
}

void Converter::AppendOpeningMark(TextView mark) {
  if (mark.empty()) return;
  WritePendingSpace(mark.front());
  if (Markdown) SeparateMarkdownMarks(mark.front(), false);
  if (!HasOpenMarks()) Run.MarksStart = LineBuf.size();
  LineBuf += mark;
  Run.MarksEnd = LineBuf.size();
}

void Converter::AppendClosingMark(TextView mark, TextView opening) {
  if (mark.empty()) return;
  // In Markdown an element without text leaves no marks: "****" alone would be a rule.
  if (Markdown && HasOpenMarks() && !opening.empty() && Run.MarksEnd - Run.MarksStart >= opening.size() &&
      TextView(LineBuf).ends_with(opening)) {
    LineBuf.resize(LineBuf.size() - opening.size());
    Run.MarksEnd = LineBuf.size();
    if (Run.MarksEnd == Run.MarksStart) Run.MarksStart = Run.MarksEnd = kNoMarks;
    return;
  }
  LineBuf += mark;
  Run.MarksStart = Run.MarksEnd = kNoMarks;
  Run.ClosedEnd = LineBuf.size();
}

// The space goes in front of the opening marks that wait for their first text, so that the
// marks stay next to the text they enclose. It is left out at the start of a line (also a
// line that an address written with its own line breaks began), next to another space,
// after a heading or list mark, which its text follows directly, and in PRE and XMP, whose
// text keeps the spaces it has.
void Converter::WritePendingSpace(char16_t next) {
  if (!Run.WhiteSpace) return;
  Run.WhiteSpace = false;
  if (Run.Glue || InPre || InXmp) return;
  const bool beforeMarks = HasOpenMarks();
  const size_t at = beforeMarks ? Run.MarksStart : LineBuf.size();
  if (at == 0) return;
  const char16_t before = LineBuf[at - 1];
  const char16_t after = beforeMarks ? LineBuf[at] : next;
  if (before == u' ' || before == u'\n' || after == u' ') return;
  LineBuf.insert(at, 1, u' ');
  if (beforeMarks) ShiftOpenMarks(at);
}

void Converter::ShiftOpenMarks(size_t at) {
  ++Run.MarksStart;
  ++Run.MarksEnd;
  if (Run.CodeStart != Text::npos && Run.CodeStart >= at) ++Run.CodeStart;
}

// The texts of a title join as the line's do: one space where the source had white space.
void Converter::AppendTitleText(TextView words) {
  if (Run.WhiteSpace && !Title.empty()) Title += u' ';
  Run.WhiteSpace = false;
  Title += words;
}

}  // namespace quillet
