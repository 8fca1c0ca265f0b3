// Markdown inline text: the words of text tokens escaped where they would be read as
// markup, emphasis marks kept readable as emphasis, and code spans, which hold their text
// literally (and turn into HTML when emphasis or a link falls inside them).
#include <algorithm>

#include "engine/converter.h"
#include "engine/references.h"
#include "markdown/markdown.h"

namespace quillet {

namespace {

// Text inside HTML tags of a Markdown line: still read as Markdown, so escaped for both.
void AppendHtmlText(Text& out, TextView text) {
  Text html;
  for (char16_t c : text) {
    if (c == u'&')
      html += u"&amp;";
    else if (c == u'<')
      html += u"&lt;";
    else if (c == u'>')
      html += u"&gt;";
    else
      html += c;
  }
  AppendMarkdownText(out, html, u'a', false);
}

}  // namespace

bool Converter::WriteCodeHtmlTag(TextView tag) {
  if (!Markdown || InPre || InXmp || (Run.CodeStart == Text::npos && !Run.CodeHtml)) return false;
  if (!Run.CodeHtml && !CodeSpanMarkStands()) {
    Run.CodeStart = Text::npos;  // the span went with its line: the tag is an ordinary one
    return false;
  }
  if (!Run.CodeHtml) {
    const bool marksOpen = HasOpenMarks();
    const Text code = LineBuf.substr(Run.CodeStart + C_BraStr.size());
    LineBuf.resize(Run.CodeStart);
    LineBuf += u"<code>";
    AppendHtmlText(LineBuf, code);
    Run.CodeStart = Text::npos;
    Run.CodeHtml = true;
    if (marksOpen) Run.MarksEnd = LineBuf.size();
  }
  // As a mark: the word before keeps its space, the text after the tag follows it directly.
  if (StartsWith(tag, u"</"))
    AppendClosingMark(tag);
  else
    AppendOpeningMark(tag);
  return true;
}

void Converter::AppendMarkdownWords(TextView words) {
  Text text(words);
  const bool inCodeSpan = Run.CodeStart != Text::npos;
  // A code span shows "&lt;" as it stands: there every reference is decoded.
  DecodeEntitiesInPlace(text, !(inCodeSpan || Run.CodeHtml));
  if (text.empty()) return;
  WritePendingSpace(text.front());
  SeparateMarkdownMarks(text.front(), true);
  if (inCodeSpan) {
    LineBuf += text;
  } else if (Run.CodeHtml) {
    AppendHtmlText(LineBuf, text);
  } else {
    const bool lineStart = LineBuf.size() <= Run.BlockMarkEnd;
    AppendMarkdownText(LineBuf, text, lineStart ? char16_t(0) : LineBuf.back(), lineStart);
  }
  Run.Glue = false;
  Run.MarksStart = Run.MarksEnd = Run.ClosedEnd = kNoMarks;
}

// An opening run of "*", "_" or "~" must be able to open emphasis with what stands before
// it and the text after it, a closing run must be able to close it with what follows; a
// space outside the run, where the source had none, makes both possible.
void Converter::SeparateMarkdownMarks(char16_t next, bool text) {
  // "!" right before a link's "[" would make an image of the link.
  // (Text ends there: no marks of the user's choosing ending in "!" are moved.)
  if (next == u'[' && !text && !HasOpenMarks() && Run.ClosedEnd != LineBuf.size() && !LineBuf.empty() &&
      LineBuf.back() == u'!' && (LineBuf.size() < 2 || LineBuf[LineBuf.size() - 2] != u'\\'))
    LineBuf.insert(LineBuf.size() - 1, 1, u'\\');
  if (Run.ClosedEnd == LineBuf.size() && !LineBuf.empty()) {
    Run.ClosedEnd = kNoMarks;
    const char16_t mark = LineBuf.back();
    size_t start = LineBuf.size() - 1;
    while (start > 0 && LineBuf[start - 1] == mark) --start;
    const char16_t before = start > 0 ? LineBuf[start - 1] : char16_t(0);
    if (IsEmphasisMark(mark) && !CanCloseEmphasis(mark, before, next)) LineBuf += u' ';
    return;
  }
  if (!text || !HasOpenMarks()) return;
  const size_t at = Run.MarksStart;
  const char16_t mark = LineBuf[at];
  if (!IsEmphasisMark(mark)) return;
  size_t end = at;
  while (end < LineBuf.size() && LineBuf[end] == mark) ++end;
  const char16_t before = at > 0 ? LineBuf[at - 1] : char16_t(0);
  const char16_t after = end < LineBuf.size() ? LineBuf[end] : next;
  if (CanOpenEmphasis(mark, before, after)) return;
  LineBuf.insert(at, 1, u' ');
  ShiftOpenMarks(at);
}

// A line emptied while the span was open (text in HEAD) took its opening mark with it.
bool Converter::CodeSpanMarkStands() const {
  const size_t start = Run.CodeStart;
  return start <= LineBuf.size() && LineBuf.size() - start >= C_BraStr.size() &&
         TextView(LineBuf).substr(start, C_BraStr.size()) == C_BraStr;
}

void Converter::CloseCodeSpan() {
  if (Run.CodeHtml) {
    if (Run.LinkHtml) LineBuf += u"</a>";
    LineBuf += u"</code>";
    Run.CodeHtml = Run.LinkHtml = false;
    return;
  }
  const bool markStands = CodeSpanMarkStands();
  const size_t start = Run.CodeStart;
  Run.CodeStart = Text::npos;
  const size_t markLength = C_BraStr.size();
  if (!markStands) return;
  const TextView code = TextView(LineBuf).substr(start + markLength);
  if (IsBlank(code)) {  // an empty span would stand as literal backquotes
    const bool marksOpen = HasOpenMarks();
    LineBuf.erase(start, markLength);
    if (marksOpen) Run.MarksEnd = LineBuf.size();
    if (Run.MarksEnd == Run.MarksStart) Run.MarksStart = Run.MarksEnd = kNoMarks;
    return;
  }
  const Text fence(std::max(markLength, LongestBacktickRun(code) + 1), u'`');
  // A backquote at either end would join the fence: a space on both sides keeps it apart
  // (the renderer takes one space off each side).
  const bool pad = code.front() == u'`' || code.back() == u'`' || (code.front() == u' ' && code.back() == u' ');
  const TextView space = pad ? u" " : u"";
  LineBuf += space;
  LineBuf += fence;
  LineBuf.replace(start, markLength, fence + Text(space));
}

}  // namespace quillet
