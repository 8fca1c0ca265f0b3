// Emphasis: B/STRONG, I/EM and U are written as the user's bracket strings, S/DEL as the
// Markdown strike mark. Nothing checks that the tags pair up or nest.
#include "engine/handlers.h"

namespace quillet {

namespace {

using MarkSetting = Text ConvertSettings::*;

constexpr TextView kStrikeMark = u"~~";

template <MarkSetting Mark>
void OpenEmphasis(Converter& cv, TextView /*token*/, TextView /*name*/) {
  cv.AppendInlineMark(cv.*Mark);
}

template <MarkSetting Mark>
void CloseEmphasis(Converter& cv, TextView /*token*/, TextView /*name*/) {
  cv.LineBuf += cv.*Mark;
}

// Plain text has no strike-through: outside Markdown S and DEL leave no trace.
void OpenStrike(Converter& cv, TextView /*token*/, TextView /*name*/) {
  if (cv.Markdown) cv.AppendInlineMark(kStrikeMark);
}

void CloseStrike(Converter& cv, TextView /*token*/, TextView /*name*/) {
  if (cv.Markdown) cv.LineBuf += kStrikeMark;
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

}  // namespace

std::span<const HandlerEntry> InlineHandlers() { return kInlineHandlers; }

}  // namespace quillet
