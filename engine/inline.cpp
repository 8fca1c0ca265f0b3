// Emphasis: B/STRONG, I/EM and U are written as the user's bracket strings, S/DEL as the
// Markdown strike mark. Nothing checks that the tags pair up or nest. Also the list of
// inline elements, whose tags leave the words around them as the source joined them.
#include "engine/handlers.h"

namespace quillet {

namespace {

using MarkSetting = Text ConvertSettings::*;

constexpr TextView kStrikeMark = u"~~";

template <MarkSetting Mark>
void OpenEmphasis(Converter& cv, TextView /*token*/, TextView /*name*/) {
  cv.AppendOpeningMark(cv.*Mark);
}

template <MarkSetting Mark>
void CloseEmphasis(Converter& cv, TextView /*token*/, TextView /*name*/) {
  cv.AppendClosingMark(cv.*Mark);
}

// Plain text has no strike-through: outside Markdown S and DEL leave no trace.
void OpenStrike(Converter& cv, TextView /*token*/, TextView /*name*/) {
  if (cv.Markdown) cv.AppendOpeningMark(kStrikeMark);
}

void CloseStrike(Converter& cv, TextView /*token*/, TextView /*name*/) {
  if (cv.Markdown) cv.AppendClosingMark(kStrikeMark);
}

constexpr HandlerEntry kInlineHandlers[] = {
    {u"B", OpenEmphasis<&ConvertSettings::B_BraStr>},
    {u"STRONG", OpenEmphasis<&ConvertSettings::B_BraStr>},
    {u"/B", CloseEmphasis<&ConvertSettings::B_KetStr>},
    {u"/STRONG", CloseEmphasis<&ConvertSettings::B_KetStr>},
    {u"I", OpenEmphasis<&ConvertSettings::I_BraStr>},
    {u"EM", OpenEmphasis<&ConvertSettings::I_BraStr>},
    {u"/I", CloseEmphasis<&ConvertSettings::I_KetStr>},
    {u"/EM", CloseEmphasis<&ConvertSettings::I_KetStr>},
    {u"U", OpenEmphasis<&ConvertSettings::U_BraStr>},
    {u"/U", CloseEmphasis<&ConvertSettings::U_KetStr>},
    {u"S", OpenStrike},
    {u"DEL", OpenStrike},
    {u"/S", CloseStrike},
    {u"/DEL", CloseStrike},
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
