// Emphasis: B/STRONG, I/EM and U are written as the user's bracket strings, S/DEL as the
// Markdown strike mark, CODE/TT/KBD/SAMP as the code marks. Nothing checks that the tags
// pair up or nest. Inside Markdown code (PRE, XMP, a code span) no mark is written: it
// would stand there as a literal character. Also the list of inline elements, whose tags
// leave the words around them as the source joined them.
#include "engine/handlers.h"
#include "markdown/markdown.h"

namespace quillet {

namespace {

using MarkSetting = Text ConvertSettings::*;

constexpr TextView kStrikeMark = u"~~";

// Inside a Markdown code span the emphasis is written as its HTML element.
template <MarkSetting Mark>
constexpr std::u16string_view kHtmlTag = Mark == &ConvertSettings::B_BraStr || Mark == &ConvertSettings::B_KetStr
                                             ? u"strong"
                                         : Mark == &ConvertSettings::I_BraStr || Mark == &ConvertSettings::I_KetStr
                                             ? u"em"
                                             : u"u";

Text HtmlTag(std::u16string_view name, bool end) { return (end ? u"</" : u"<") + Text(name) + u">"; }

template <MarkSetting Mark>
void OpenEmphasis(Converter& cv, TextView /*token*/, TextView /*name*/) {
  if (!(cv.*Mark).empty() && cv.WriteCodeHtmlTag(HtmlTag(kHtmlTag<Mark>, false))) return;
  if (cv.MarksWritten()) cv.AppendOpeningMark(cv.*Mark);
}

template <MarkSetting Mark, MarkSetting Opening>
void CloseEmphasis(Converter& cv, TextView /*token*/, TextView /*name*/) {
  if (!(cv.*Mark).empty() && cv.WriteCodeHtmlTag(HtmlTag(kHtmlTag<Mark>, true))) return;
  if (cv.MarksWritten()) cv.AppendClosingMark(cv.*Mark, cv.*Opening);
}

// Plain text has no strike-through: outside Markdown S and DEL leave no trace.
void OpenStrike(Converter& cv, TextView /*token*/, TextView /*name*/) {
  if (cv.WriteCodeHtmlTag(u"<del>")) return;
  if (cv.Markdown && cv.MarksWritten()) cv.AppendOpeningMark(kStrikeMark);
}

void CloseStrike(Converter& cv, TextView /*token*/, TextView /*name*/) {
  if (cv.WriteCodeHtmlTag(u"</del>")) return;
  if (cv.Markdown && cv.MarksWritten()) cv.AppendClosingMark(kStrikeMark, kStrikeMark);
}

bool IsBacktickMark(TextView mark) { return !mark.empty() && LongestBacktickRun(mark) == mark.size(); }

// Code: only the outermost element writes marks. In Markdown mode a mark of backquotes
// becomes a code span, made longer than any run of backquotes in the code when it ends.
void OpenCode(Converter& cv, TextView /*token*/, TextView /*name*/) {
  if (cv.Markdown && (cv.InPre || cv.InXmp)) return;
  if (++cv.Run.CodeDepth > 1) return;
  cv.AppendOpeningMark(cv.C_BraStr);
  if (cv.Markdown && IsBacktickMark(cv.C_BraStr)) cv.Run.CodeStart = cv.LineBuf.size() - cv.C_BraStr.size();
}

void CloseCode(Converter& cv, TextView /*token*/, TextView /*name*/) {
  if (cv.Markdown && (cv.InPre || cv.InXmp)) return;
  if (cv.Run.CodeDepth == 0 || --cv.Run.CodeDepth > 0) return;
  if (cv.Run.CodeStart != Text::npos || cv.Run.CodeHtml)
    cv.CloseCodeSpan();
  else
    cv.AppendClosingMark(cv.C_KetStr, cv.C_BraStr);
}

constexpr HandlerEntry kInlineHandlers[] = {
    {u"B", OpenEmphasis<&ConvertSettings::B_BraStr>},
    {u"STRONG", OpenEmphasis<&ConvertSettings::B_BraStr>},
    {u"/B", CloseEmphasis<&ConvertSettings::B_KetStr, &ConvertSettings::B_BraStr>},
    {u"/STRONG", CloseEmphasis<&ConvertSettings::B_KetStr, &ConvertSettings::B_BraStr>},
    {u"I", OpenEmphasis<&ConvertSettings::I_BraStr>},
    {u"EM", OpenEmphasis<&ConvertSettings::I_BraStr>},
    {u"/I", CloseEmphasis<&ConvertSettings::I_KetStr, &ConvertSettings::I_BraStr>},
    {u"/EM", CloseEmphasis<&ConvertSettings::I_KetStr, &ConvertSettings::I_BraStr>},
    {u"U", OpenEmphasis<&ConvertSettings::U_BraStr>},
    {u"/U", CloseEmphasis<&ConvertSettings::U_KetStr, &ConvertSettings::U_BraStr>},
    {u"S", OpenStrike},
    {u"DEL", OpenStrike},
    {u"/S", CloseStrike},
    {u"/DEL", CloseStrike},
    {u"CODE", OpenCode},
    {u"TT", OpenCode},
    {u"KBD", OpenCode},
    {u"SAMP", OpenCode},
    {u"/CODE", CloseCode},
    {u"/TT", CloseCode},
    {u"/KBD", CloseCode},
    {u"/SAMP", CloseCode},
};

constexpr std::u16string_view kInlineElements[] = {
    u"A",    u"ABBR", u"ACRONYM", u"B",    u"BDI",    u"BDO",    u"BIG",  u"CITE", u"CODE", u"DATA",
    u"DEL",  u"DFN",  u"EM",      u"FONT", u"I",      u"IMG",    u"INS",  u"KBD",  u"LABEL", u"MARK",
    u"NOBR", u"Q",    u"RB",      u"RP",   u"RT",     u"RTC",    u"RUBY", u"S",    u"SAMP", u"SMALL",
    u"SPAN", u"STRIKE", u"STRONG", u"SUB", u"SUP",    u"TIME",   u"TT",   u"U",    u"VAR",  u"WBR",
};

}  // namespace

std::span<const HandlerEntry> InlineHandlers() { return kInlineHandlers; }

std::span<const std::u16string_view> InlineElements() { return kInlineElements; }

}  // namespace quillet
