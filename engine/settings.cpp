/*
 * Maps setting names to members of ConvertSettings through one table of member pointers, so a
 * value in text form can be stored without a branch per setting. The type of the member a name
 * points to decides how its text is read: as it stands, as a flag or as a number. A separate
 * function builds the default settings and does not use the table.
 */
#include "engine/settings.h"

#include <variant>

namespace quillet {
namespace {

using Field = std::variant<int ConvertSettings::*, bool ConvertSettings::*, Text ConvertSettings::*>;

// One table row; the variant's active alternative records the member's type, so a new setting of
// these three types needs only a row. A member without a row, such as DownloadFile, cannot be set
// by name.
struct NamedField {
  std::u16string_view name;
  Field field;
};

// Every setting by its name, as the settings file and the test fixtures write it.
const NamedField kFields[] = {
    {u"LineWidth", &ConvertSettings::LineWidth},   {u"ForceCr", &ConvertSettings::ForceCr},
    {u"FrcCrKinsoku", &ConvertSettings::FrcCrKinsoku},
    {u"BlankLnLimit", &ConvertSettings::BlankLnLimit},
    {u"NoPostHdr", &ConvertSettings::NoPostHdr},   {u"HrLineStr", &ConvertSettings::HrLineStr},
    {u"H1Str", &ConvertSettings::H1Str},           {u"H2Str", &ConvertSettings::H2Str},
    {u"H3Str", &ConvertSettings::H3Str},           {u"H4Str", &ConvertSettings::H4Str},
    {u"H5Str", &ConvertSettings::H5Str},           {u"H6Str", &ConvertSettings::H6Str},
    {u"B_BraStr", &ConvertSettings::B_BraStr},     {u"B_KetStr", &ConvertSettings::B_KetStr},
    {u"I_BraStr", &ConvertSettings::I_BraStr},     {u"I_KetStr", &ConvertSettings::I_KetStr},
    {u"U_BraStr", &ConvertSettings::U_BraStr},     {u"U_KetStr", &ConvertSettings::U_KetStr},
    {u"C_BraStr", &ConvertSettings::C_BraStr},     {u"C_KetStr", &ConvertSettings::C_KetStr},
    {u"IndentStr", &ConvertSettings::IndentStr},   {u"UlMarkStr", &ConvertSettings::UlMarkStr},
    {u"ZenNumber", &ConvertSettings::ZenNumber},   {u"CellSepStr", &ConvertSettings::CellSepStr},
    {u"TableAlign", &ConvertSettings::TableAlign},
    {u"UseAltStr", &ConvertSettings::UseAltStr},   {u"AddImgSrc", &ConvertSettings::AddImgSrc},
    {u"DefAltStr", &ConvertSettings::DefAltStr},   {u"AltBraStr", &ConvertSettings::AltBraStr},
    {u"AltKetStr", &ConvertSettings::AltKetStr},   {u"InsertLink", &ConvertSettings::InsertLink},
    {u"OnlyExLink", &ConvertSettings::OnlyExLink}, {u"AddCrLink", &ConvertSettings::AddCrLink},
    {u"LinkBraStr", &ConvertSettings::LinkBraStr}, {u"LinkKetStr", &ConvertSettings::LinkKetStr},
    {u"InsLineStr", &ConvertSettings::InsLineStr}, {u"InsHrClass", &ConvertSettings::InsHrClass},
    {u"InsHrSct", &ConvertSettings::InsHrSct},     {u"InsHrArt", &ConvertSettings::InsHrArt},
    {u"InsHrNav", &ConvertSettings::InsHrNav},     {u"DelBlkCls", &ConvertSettings::DelBlkCls},
    {u"DelBlkId", &ConvertSettings::DelBlkId},     {u"Markdown", &ConvertSettings::Markdown},
    {u"MdTable", &ConvertSettings::MdTable},
    {u"HeadText", &ConvertSettings::HeadText},     {u"FootText", &ConvertSettings::FootText},
    {u"OutputCodePage", &ConvertSettings::OutputCodePage},
    {u"AppDir", &ConvertSettings::AppDir},
};

}  // namespace

// Starts from the member initializers and replaces only the marks below: HrLineStr changes from
// "-" to "─", while LineWidth stays 80.
ConvertSettings WindowDefaultSettings() {
  ConvertSettings s;
  s.HrLineStr = u"─";
  s.H1Str = u"●";
  s.H2Str = u"◎";
  s.H3Str = u"○";
  s.H4Str = u"◆";
  s.H5Str = u"◇";
  s.H6Str = u"△";
  s.LinkBraStr = u"（";
  s.LinkKetStr = u"）";
  // Set on its own, so a later change to HrLineStr leaves separator lines alone; only an empty
  // value falls back to it.
  s.InsLineStr = u"─";
  return s;
}

// Names match exactly, case included. Whenever the result is false, the settings are unchanged.
bool SetSettingByName(ConvertSettings& settings, TextView name, TextView value) {
  for (const NamedField& entry : kFields) {
    if (entry.name != name) continue;
    // Tested before any parsing, so "12" for H1Str stays text and an empty value is accepted.
    if (auto text = std::get_if<Text ConvertSettings::*>(&entry.field)) {
      settings.*(*text) = Text(value);
      return true;
    }
    int number = 0;
    if (!ParseInt(value, number)) return false;
    // Any nonzero number turns a flag on, so "2" counts as true.
    if (auto flag = std::get_if<bool ConvertSettings::*>(&entry.field))
      settings.*(*flag) = number != 0;
    else
      settings.*std::get<int ConvertSettings::*>(entry.field) = number;
    return true;
  }
  return false;
}

}  // namespace quillet
