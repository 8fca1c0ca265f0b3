/*
 * One table, kSchema, ties each stored key to its section, kind, default and the control or field
 * that holds its value; loading, saving and lookup all walk that table. Loading follows a slightly
 * different order and runs a setting's handler right after its value is in place, so a handler
 * sees the settings read before it and the previous values of those still to come. Saving keeps
 * the table's order and turns each value into text first. The window's position, size and preview
 * state lie outside the table and have their own functions at the end.
 */
#include "app/window/settings_schema.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/settings/app_paths.h"
#include "app/settings/ini_store.h"
#include "app/window/main_window_model.h"

namespace quillet {
namespace {

using ControlRef = Control& (*)(MainWindowModel&);
using UpDownRef = UpDownControl& (*)(MainWindowModel&);
using FieldRef = Text& (*)(MainWindowModel&);
using AfterLoad = void (*)(MainWindowModel&);

// Accessors of the model's controls and fields, as plain function pointers for the table.
#define QUILLET_CONTROL(member) +[](MainWindowModel& m) -> Control& { return m.member; }
// The plus converts the lambda to a function pointer on the spot, which works only because the
// lambda captures nothing.
#define QUILLET_UPDOWN(member) +[](MainWindowModel& m) -> UpDownControl& { return m.member; }
#define QUILLET_FIELD(member) +[](MainWindowModel& m) -> Text& { return m.member; }

using enum SettingKind;

// Builds a row whose value lives in a control. The two null entries are the up-down and field
// accessors, so kNumber and kFieldText must not be passed here: loading those kinds calls the
// accessor that would be null.
constexpr SettingDef InOption(SettingKind kind, TextView key, TextView defaultValue, ControlRef control,
                              AfterLoad after = nullptr) {
  return {kOptionSection, key, kind, defaultValue, control, nullptr, nullptr, after};
}

// These rows take no handler. FillConverterSettings passes every row of this section on by its
// key, so a key here names both the entry in the file and the converter setting; renaming one
// affects both.
constexpr SettingDef InConvert(SettingKind kind, TextView key, TextView defaultValue, ControlRef control) {
  return {kConvertSection, key, kind, defaultValue, control, nullptr, nullptr, nullptr};
}

// Number rows need both accessors: the edit box holds the text, while the up-down control holds
// the range that LoadNumber and ConverterNumber apply to it.
constexpr SettingDef Number(TextView section, TextView key, TextView defaultValue, ControlRef edit,
                            UpDownRef upDown) {
  return {section, key, kNumber, defaultValue, edit, upDown, nullptr, nullptr};
}

// Loading a value into a control makes the window run that control's change handler; the
// model has no events, so the table names the handler. Destination and the output folder,
// the join flag and the extension feed the job's readiness and the output-name preview.
void DestinationLoaded(MainWindowModel& m) { m.UpdateJobState(true); }
void OutputFolderLoaded(MainWindowModel& m) { m.DstDirEditChange(); }
void JoinLoaded(MainWindowModel& m) { m.JoinCheckClick(); }
void ExtensionLoaded(MainWindowModel& m) { m.FilExtEditChange(); }
// The title options are enabled only while names are made from titles.
void TitleGroupLoaded(MainWindowModel& m) { m.Tit2NamCheckClick(); }
// The list sort reads its own copy of the natural-order flag.
void NaturalOrderLoaded(MainWindowModel& m) { m.NaturalOrder = m.NaturalCheck.checked; }

// The order of the rows is the order of writing, and of reading too except for kReadMoves. It
// matters where a handler depends on several rows: the title handler hangs on "TitleCvSpc", the
// last of the title options, so "Title2Name", "TitleLimit" and "TitleCvExCh" are already loaded
// when it runs. Defaults are written as they would stand in the file, with escapes still encoded.
constexpr SettingDef kSchema[] = {
    // Option
    {kOptionSection, u"Destination", kDestination, u"0", nullptr, nullptr, nullptr, DestinationLoaded},
    {kOptionSection, u"LastDir", kFieldText, u"", nullptr, nullptr, QUILLET_FIELD(LastDir), nullptr},
    InOption(kFlag, u"OpenApp", u"0", QUILLET_CONTROL(OpenAppCheck)),
    // The desktop's opener: it starts the user's text editor for the written file.
    InOption(kText, u"AppName", u"xdg-open", QUILLET_CONTROL(AppNameEdit)),
    InOption(kText, u"DstDir", u"", QUILLET_CONTROL(DstDirEdit), OutputFolderLoaded),
    InOption(kText, u"FileExt", u"txt", QUILLET_CONTROL(FilExtEdit), ExtensionLoaded),
    InOption(kFlag, u"JoinText", u"0", QUILLET_CONTROL(JoinCheck), JoinLoaded),
    InOption(kFlag, u"Title2Name", u"0", QUILLET_CONTROL(Tit2NamCheck)),
    Number(kOptionSection, u"TitleLimit", u"40", QUILLET_CONTROL(TitLmtEdit), QUILLET_UPDOWN(TitLmtUpDown)),
    InOption(kFlag, u"TitleCvExCh", u"0", QUILLET_CONTROL(TitCvExChCheck)),
    InOption(kFlag, u"TitleCvSpc", u"0", QUILLET_CONTROL(TitCvSpcCheck), TitleGroupLoaded),
    InOption(kFlag, u"AddSerNo", u"0", QUILLET_CONTROL(AddNoCheck)),
    InOption(kFlag, u"KillHtml", u"0", QUILLET_CONTROL(KillCheck)),
    InOption(kFlag, u"SureKill", u"0", QUILLET_CONTROL(SureKillCheck)),
    InOption(kFlag, u"InsertHead", u"0", QUILLET_CONTROL(InsHdCheck)),
    InOption(kFlag, u"InsertFoot", u"0", QUILLET_CONTROL(InsFtCheck)),
    InOption(kEscapedMemo, u"HeadText", u"タイトル [$TITLE]\\n$LINE2", QUILLET_CONTROL(HeadMemo)),
    InOption(kEscapedMemo, u"FootText", u"", QUILLET_CONTROL(FootMemo)),
    InOption(kText, u"EndSound", u"", QUILLET_CONTROL(EndSoundEdit)),
    InOption(kFlag, u"UseTrashCan", u"1", QUILLET_CONTROL(UseTrashCheck)),
    InOption(kFlag, u"DropSubdir", u"1", QUILLET_CONTROL(DropSubCheck)),
    InOption(kComboIndex, u"OutCodePage", u"0", QUILLET_CONTROL(CodePageComboBox)),
    InOption(kFlag, u"SortNatural", u"1", QUILLET_CONTROL(NaturalCheck), NaturalOrderLoaded),
    // Convert
    Number(kConvertSection, u"LineWidth", u"80", QUILLET_CONTROL(LnWidEdit), QUILLET_UPDOWN(LnWidUpDown)),
    InConvert(kFlag, u"ForceCr", u"0", QUILLET_CONTROL(FrcCrCheck)),
    InConvert(kFlag, u"FrcCrKinsoku", u"0", QUILLET_CONTROL(KinsokuCheck)),
    Number(kConvertSection, u"BlankLnLimit", u"5", QUILLET_CONTROL(BlkLmtEdit), QUILLET_UPDOWN(BlkLmtUpDown)),
    InConvert(kFlag, u"NoPostHdr", u"0", QUILLET_CONTROL(PstHdrCheck)),
    InConvert(kText, u"HrLineStr", u"─", QUILLET_CONTROL(HrStrEdit)),
    InConvert(kEscapedText, u"H1Str", u"●", QUILLET_CONTROL(HEdit[0])),
    InConvert(kEscapedText, u"H2Str", u"◎", QUILLET_CONTROL(HEdit[1])),
    InConvert(kEscapedText, u"H3Str", u"○", QUILLET_CONTROL(HEdit[2])),
    InConvert(kEscapedText, u"H4Str", u"◆", QUILLET_CONTROL(HEdit[3])),
    InConvert(kEscapedText, u"H5Str", u"◇", QUILLET_CONTROL(HEdit[4])),
    InConvert(kEscapedText, u"H6Str", u"△", QUILLET_CONTROL(HEdit[5])),
    InConvert(kEscapedText, u"B_BraStr", u"", QUILLET_CONTROL(B_BraEdit)),
    InConvert(kEscapedText, u"B_KetStr", u"", QUILLET_CONTROL(B_KetEdit)),
    InConvert(kEscapedText, u"I_BraStr", u"", QUILLET_CONTROL(I_BraEdit)),
    InConvert(kEscapedText, u"I_KetStr", u"", QUILLET_CONTROL(I_KetEdit)),
    InConvert(kEscapedText, u"U_BraStr", u"", QUILLET_CONTROL(U_BraEdit)),
    InConvert(kEscapedText, u"U_KetStr", u"", QUILLET_CONTROL(U_KetEdit)),
    InConvert(kEscapedText, u"C_BraStr", u"", QUILLET_CONTROL(C_BraEdit)),
    InConvert(kEscapedText, u"C_KetStr", u"", QUILLET_CONTROL(C_KetEdit)),
    InConvert(kEscapedText, u"IndentStr", u"\\s\\s", QUILLET_CONTROL(IndentEdit)),
    InConvert(kEscapedText, u"UlMarkStr", u"・", QUILLET_CONTROL(MarkEdit)),
    InConvert(kFlag, u"ZenNumber", u"0", QUILLET_CONTROL(ZenNoCheck)),
    InConvert(kEscapedText, u"CellSepStr", u"\\t", QUILLET_CONTROL(CelSepEdit)),
    InConvert(kFlag, u"TableAlign", u"0", QUILLET_CONTROL(TblAlgnCheck)),
    InConvert(kFlag, u"MdTable", u"0", QUILLET_CONTROL(MdTableCheck)),
    InConvert(kFlag, u"UseAltStr", u"0", QUILLET_CONTROL(AltCheck)),
    InConvert(kFlag, u"AddImgSrc", u"0", QUILLET_CONTROL(ImgSrcCheck)),
    InConvert(kFlag, u"Markdown", u"0", QUILLET_CONTROL(MarkdownCheck)),
    InConvert(kEscapedText, u"AltBraStr", u"[", QUILLET_CONTROL(AltBraEdit)),
    InConvert(kEscapedText, u"AltKetStr", u"]", QUILLET_CONTROL(AltKetEdit)),
    InConvert(kEscapedText, u"DefAltStr", u"画像", QUILLET_CONTROL(DefAltEdit)),
    InConvert(kFlag, u"InsertLink", u"0", QUILLET_CONTROL(LinkCheck)),
    InConvert(kFlag, u"OnlyExLink", u"1", QUILLET_CONTROL(ExtLnkCheck)),
    InConvert(kFlag, u"AddCrLink", u"0", QUILLET_CONTROL(LinkCrCheck)),
    InConvert(kEscapedText, u"LinkBraStr", u"（", QUILLET_CONTROL(LnkBraEdit)),
    InConvert(kEscapedText, u"LinkKetStr", u"）", QUILLET_CONTROL(LnkKetEdit)),
    InConvert(kText, u"InsLineStr", u"─", QUILLET_CONTROL(InsLineStrEdit)),
    InConvert(kText, u"InsHrClass", u"", QUILLET_CONTROL(InsHrClsEdit)),
    InConvert(kFlag, u"InsHrSct", u"0", QUILLET_CONTROL(InsHrSctCheckBox)),
    InConvert(kFlag, u"InsHrArt", u"0", QUILLET_CONTROL(InsHrArtCheckBox)),
    InConvert(kFlag, u"InsHrNav", u"0", QUILLET_CONTROL(InsHrNavCheckBox)),
    InConvert(kText, u"DelBlkCls", u"", QUILLET_CONTROL(DelBlkClsEdit)),
    InConvert(kText, u"DelBlkId", u"", QUILLET_CONTROL(DelBlkIdEdit)),
};

#undef QUILLET_CONTROL
#undef QUILLET_UPDOWN
#undef QUILLET_FIELD

// Settings read out of their write order: (key, key it is read right after; empty: first
// of its section). "Destination" needs "AppName" read before it shows the destination.
struct ReadMove {
  TextView key;
  TextView after;
};
// The moves are applied one after another. The first section starts as Destination, LastDir,
// OpenApp, AppName; the first move makes it LastDir, Destination, OpenApp, AppName, and the second
// LastDir, OpenApp, AppName, Destination.
constexpr ReadMove kReadMoves[] = {
    {u"LastDir", u""},
    {u"Destination", u"AppName"},
    {u"Markdown", u""},
};

// Starts from the table's order and applies each move to a list of pointers, leaving kSchema
// itself as it is. Both keys of a move must exist in the table, and since the search goes by key
// alone, a moved key must not occur in both sections.
std::vector<const SettingDef*> BuildReadOrder() {
  std::vector<const SettingDef*> order;
  for (const SettingDef& setting : kSchema) order.push_back(&setting);
  for (const ReadMove& move : kReadMoves) {
    auto at = std::find_if(order.begin(), order.end(), [&](const SettingDef* s) { return s->key == move.key; });
    // The pointer is copied out first because the erase invalidates the iterator; the target place
    // is searched only afterwards for the same reason.
    const SettingDef* moved = *at;
    order.erase(at);
    auto place = move.after.empty()
                     ? std::find_if(order.begin(), order.end(),
                                    [&](const SettingDef* s) { return s->section == moved->section; })
                     : std::find_if(order.begin(), order.end(),
                                    [&](const SettingDef* s) { return s->key == move.after; }) + 1;
    // Insertion happens before the given place, hence the plus one above for "right after". For
    // "Markdown" the place is the first remaining row of its section, "LineWidth", so it lands
    // ahead of that.
    order.insert(place, moved);
  }
  return order;
}

// Meant for the kinds read as numbers: number boxes, flags, combo entries and the destination.
// Their rows in the table all have a decimal default.
int DefaultNumber(const SettingDef& setting) {
  int number = 0;
  ParseInt(setting.defaultValue, number);
  return number;
}

// Digits and a minus sign are ASCII, so each char can be widened to a UTF-16 unit as it is. A
// combo box without a choice gives "-1".
Text DecimalText(int number) {
  const std::string digits = std::to_string(number);
  return Text(digits.begin(), digits.end());
}

// The store removes one pair of enclosing double quotes when it reads a value, so a text
// that is itself enclosed in them gets one more pair to come back unchanged.
Text ProtectQuotes(const Text& value) {
  // A single quote character is not a pair and stays as it is, hence the length check. A typed "a"
  // with its quotes is stored as ""a"" and read back as "a".
  const bool quoted = value.size() >= 2 && value.front() == u'"' && value.back() == u'"';
  return quoted ? u"\"" + value + u"\"" : value;
}

// The cast is not checked at run time: T must be the control type that belongs to the row's kind,
// which is why callers choose it by kind. Rows without a control accessor, such as "Destination"
// and "LastDir", must not come here.
template <class T>
T& ControlOf(MainWindowModel& model, const SettingDef& setting) {
  return static_cast<T&>(setting.control(model));
}

void LoadNumber(MainWindowModel& model, const IniStore& store, const SettingDef& setting) {
  UpDownControl& upDown = setting.upDown(model);
  EditControl& edit = ControlOf<EditControl>(model, setting);
  upDown.SetPosition(store.ReadInteger(setting.section, setting.key, DefaultNumber(setting)));
  // The box shows the position after the up-down control has limited it, not the number in the
  // file, so the two agree and the next save stores the limited number.
  edit.text = DecimalText(upDown.position);
  edit.fontColor = Color::kWindowText;  // the position always lies within the range
}

// A combo box chooses nothing when asked for an entry it does not have.
void ChooseComboEntry(ComboControl& combo, int index) {
  // The entries must be in the combo box before the settings are loaded, or every index ends as
  // -1. With five entries, 4 is the last one accepted and 5 gives -1. A stored -1 comes back as no
  // choice.
  combo.itemIndex = index >= 0 && index < int(combo.items.size()) ? index : -1;
}

void LoadComboIndex(MainWindowModel& model, const IniStore& store, const SettingDef& setting) {
  const int index = store.ReadInteger(setting.section, setting.key, DefaultNumber(setting));
  ChooseComboEntry(ControlOf<ComboControl>(model, setting), index);
}

// An unknown destination would leave no radio button ticked and no output place.
void LoadDestination(MainWindowModel& model, const IniStore& store, const SettingDef& setting) {
  const int destination = store.ReadInteger(setting.section, setting.key, DefaultNumber(setting));
  // Only 0, 1 and 2 are accepted; a stored 3 becomes the default, 0.
  model.Destination = destination >= 0 && destination <= 2 ? destination : DefaultNumber(setting);
}

// Puts one stored value, or its default, into its place and does nothing more; LoadSchemaSettings
// runs the handler afterwards.
void LoadSetting(MainWindowModel& model, const IniStore& store, const SettingDef& setting) {
  const TextView section = setting.section, key = setting.key;
  switch (setting.kind) {
    case kNumber:
      return LoadNumber(model, store, setting);
    case kFlag:
      ControlOf<CheckControl>(model, setting).checked = store.ReadBool(section, key, DefaultNumber(setting) != 0);
      return;
    case kText:
    case kEscapedText:
      // Escaped text is shown still encoded: the default of "CellSepStr" appears as a backslash
      // and a t. ConverterValue decodes it when a conversion needs it, so saving can write the
      // box's text back without encoding it.
      ControlOf<EditControl>(model, setting).text = store.ReadString(section, key, setting.defaultValue);
      return;
    case kEscapedMemo:
      // Decoding comes first, so that line breaks written as escapes are brought to CR LF as well.
      ControlOf<MemoControl>(model, setting).text =
          WithCrLfBreaks(DecodeEscapes(store.ReadString(section, key, setting.defaultValue)));
      return;
    case kDestination:
      return LoadDestination(model, store, setting);
    case kFieldText:
      setting.field(model) = store.ReadString(section, key, setting.defaultValue);
      return;
    case kComboIndex:
      return LoadComboIndex(model, store, setting);
  }
}

bool IsStoredAsTyped(SettingKind kind) { return kind == kText || kind == kEscapedText || kind == kFieldText; }

}  // namespace

std::span<const SettingDef> SettingsSchema() { return kSchema; }

std::span<const SettingDef* const> SettingsReadOrder() {
  // Built on the first call and never changed afterwards, so the returned span and the pointers
  // into kSchema stay valid while the program runs.
  static const std::vector<const SettingDef*> order = BuildReadOrder();
  return order;
}

// Compares section and key exactly, case included. The result points into the static table, or is
// null when no row matches; the caller does not own it.
const SettingDef* FindSetting(TextView section, TextView key) {
  for (const SettingDef& setting : kSchema) {
    if (setting.section == section && setting.key == key) return &setting;
  }
  return nullptr;
}

// LoadSettings keeps the Loading flag set around this call, so handlers started here can tell a
// load from a change by the user.
void LoadSchemaSettings(MainWindowModel& model, const IniStore& store) {
  for (const SettingDef* setting : SettingsReadOrder()) {
    LoadSetting(model, store, *setting);
    if (setting->afterLoad) setting->afterLoad(model);
  }
}

// The reverse of LoadSetting, as plain text. ConverterValue uses it too, so the extra quotes for
// the file are added in SaveSchemaSettings and not here; otherwise they would end up in the
// converted text.
Text SettingControlText(const MainWindowModel& constModel, const SettingDef& setting) {
  // The accessors give mutable controls; nothing is changed through them here.
  MainWindowModel& model = const_cast<MainWindowModel&>(constModel);
  switch (setting.kind) {
    case kNumber:
    case kText:
    case kEscapedText:
      // A number box gives its text as typed, even when it lies outside the range or is no number.
      // The range is applied by whoever reads it: LoadNumber on the next load, ConverterNumber for
      // a conversion.
      return ControlOf<EditControl>(model, setting).text;
    case kFlag:
      return ControlOf<CheckControl>(model, setting).checked ? u"1" : u"0";
    case kEscapedMemo:
      return EncodeEscapes(ControlOf<MemoControl>(model, setting).text);
    case kDestination:
      return DecimalText(model.Destination);
    case kFieldText:
      return setting.field(model);
    case kComboIndex:
      return DecimalText(ControlOf<ComboControl>(model, setting).itemIndex);
  }
  return {};
}

// Hands every row to the store, including those still at their default, so a saved file does not
// depend on the defaults in the table. SaveSettings calls UpdateFile once the rules have been
// added too.
void SaveSchemaSettings(MainWindowModel& model, IniStore& store) {
  for (const SettingDef& setting : kSchema) {
    const Text value = SettingControlText(model, setting);
    store.WriteString(setting.section, setting.key, IsStoredAsTyped(setting.kind) ? ProtectQuotes(value) : value);
  }
}

// Each CR, LF or CR LF pair becomes exactly one CR LF, so text that already has such breaks comes
// out unchanged. For example, a LF b CR LF c CR gives three breaks, one after each letter.
Text WithCrLfBreaks(TextView text) {
  Text result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'\r' && c != u'\n') {
      result.push_back(c);
      continue;
    }
    result.append(u"\r\n");
    // Skips the LF of a pair, which would otherwise count as a second break. The bound is tested
    // first, so a CR at the very end reads nothing past the text.
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
  }
  return result;
}

// --- Window geometry ----------------------------------------------------------------------------

namespace {

struct SizeKeys {
  TextView width, height;
  int defaultWidth, defaultHeight;
};

// The compact and the full window keep separate sizes under separate keys, so saving in one mode
// leaves the other mode's size alone. The position keys are shared by both.
SizeKeys SizeKeysOf(bool compact) {
  return compact ? SizeKeys{u"WinWidthC", u"WinHeightC", 224, 110} : SizeKeys{u"WinWidth", u"WinHeight", 600, 580};
}

}  // namespace

// The flag must describe the mode the window is about to take, as it selects which stored size is
// returned. Without stored values a full window gets 600 by 580 at 0, 0 and a compact one 224 by
// 110.
WindowGeometry ReadWindowGeometry(const IniStore& store, bool compact) {
  const SizeKeys keys = SizeKeysOf(compact);
  WindowGeometry geometry;
  geometry.left = store.ReadInteger(kGeneralSection, u"WinLeft", 0);
  geometry.top = store.ReadInteger(kGeneralSection, u"WinTop", 0);
  geometry.width = store.ReadInteger(kGeneralSection, keys.width, keys.defaultWidth);
  geometry.height = store.ReadInteger(kGeneralSection, keys.height, keys.defaultHeight);
  return geometry;
}

// Takes the same flag as ReadWindowGeometry; a different one would store the size under the other
// mode's keys.
void WriteWindowGeometry(IniStore& store, const WindowGeometry& geometry, bool compact) {
  const SizeKeys keys = SizeKeysOf(compact);
  store.WriteInteger(kGeneralSection, u"WinTop", geometry.top);
  store.WriteInteger(kGeneralSection, u"WinLeft", geometry.left);
  store.WriteInteger(kGeneralSection, keys.width, geometry.width);
  store.WriteInteger(kGeneralSection, keys.height, geometry.height);
}

// The counterpart of SaveWindowState. These keys are not in the table, so a key added or renamed
// in one function must be changed by hand in the other. The entries of CmpPosCombo must be filled
// beforehand, or the stored choice is dropped.
void RestoreWindowSettings(MainWindowModel& model, const IniStore& store) {
  ChooseComboEntry(model.CmpPosCombo, store.ReadInteger(kGeneralSection, u"CompactPos", 0));
  model.Compact = store.ReadBool(kGeneralSection, u"Compact", false);
  model.TopMostCheck.checked = store.ReadBool(kGeneralSection, u"TopMost", false);
  const Text programDir = ProgramDir();
  model.LastIniDir = store.ReadString(kGeneralSection, u"LastIniDir", programDir);
  model.LastTxtDir = store.ReadString(kGeneralSection, u"LastTxtDir", programDir);
  model.PreviewShown = store.ReadBool(kGeneralSection, u"Preview", false);
  // A stored width is kept within the limits: 5000 becomes 4000. The lower limit must not exceed
  // 4000, as std::clamp requires ordered bounds.
  model.PreviewWidth = std::clamp(store.ReadInteger(kGeneralSection, u"PreviewWidth", 440), kLeastPreviewWidth, 4000);
  model.PreviewRendered = store.ReadBool(kGeneralSection, u"PreviewRendered", true);
  // Limited in the same way: 50 becomes 100 and 950 becomes 900, so neither end of the scale is
  // reached.
  model.PreviewSplit = std::clamp(store.ReadInteger(kGeneralSection, u"PreviewSplit", 500), 100, 900);
}

}  // namespace quillet
