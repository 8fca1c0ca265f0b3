// What the window refreshes when it is idle: enabling that follows other controls, the
// Markdown colours, the number boxes; and the Markdown preset of the conversion settings.
#include "app/window/main_window_model.h"
#include "app/window/markdown_preset.h"
#include "app/window/number_box.h"

namespace quillet {
namespace {

// The boxes the preset fills, each with its Markdown value (escaped forms as typed).
struct PresetText {
  // A pointer to member, so the static preset table is bound to no window and is applied through
  // `this`.
  EditControl MainWindowModel::*edit;
  TextView value;
};

// The allowed Markdown values of an edit box, separated by tabs.
struct FitRule {
  // A reference to a live box, so the rule table is built anew on each call for the current model.
  EditControl& edit;
  TextView allowed;
  bool ignoreCase;
};

bool IsMd(TextView extension) { return UpperAscii(extension) == u"MD"; }

}  // namespace

// The menu and sound updates derive their results from the current control values, so a handler
// that changes a tick or text needs no refresh of its own.
void MainWindowModel::IdleUpdate() {
  ConvertActionUpdate();
  RepActionsUpdate();
  MenuActionUpdate();
  PlaySoundActionUpdate();
  SaveIniAction.enabled = !CurrentSettingsFile.empty();
}

void MainWindowModel::MenuActionUpdate() {
  DefAltEdit.enabled = AltCheck.checked;
  // These two boxes serve both options and stay enabled while either is ticked; DefAltEdit follows
  // AltCheck alone.
  AltBraEdit.enabled = AltKetEdit.enabled = AltCheck.checked || ImgSrcCheck.checked;
  ExtLnkCheck.enabled = LnkBraEdit.enabled = LnkKetEdit.enabled = LinkCheck.checked;
  LinkCrCheck.enabled = LinkCheck.checked;
  KinsokuCheck.enabled = FrcCrCheck.checked;

  const bool md = MarkdownCheck.checked;
  // Values are in typed form: a doubled backslash here is one in the box, while a bare \t is the
  // separator. The IndentEdit rule thus allows three values: \s\s, \s\s\s\s and a typed \t.
  const FitRule rules[] = {
      {HEdit[0], u"#\\s", false},
      {HEdit[1], u"##\\s", false},
      {HEdit[2], u"###\\s", false},
      {HEdit[3], u"####\\s", false},
      {HEdit[4], u"#####\\s", false},
      {HEdit[5], u"######\\s", false},
      {B_BraEdit, u"**\t__", false},
      {B_KetEdit, u"**\t__", false},
      {I_BraEdit, u"*\t_", false},
      {I_KetEdit, u"*\t_", false},
      {U_BraEdit, u"<u>", true},
      {U_KetEdit, u"</u>", true},
      {C_BraEdit, u"`", false},
      {C_KetEdit, u"`", false},
      {HrStrEdit, u"-\t_\t*", false},
      {IndentEdit, u"\\s\\s\t\\s\\s\\s\\s\t\\t", false},
      {MarkEdit, u"*\\s\t+\\s\t-\\s", false},
      {AltBraEdit, u"![", false},
      {AltKetEdit, u"]", false},
      {LnkBraEdit, u"(", false},
      {LnkKetEdit, u")", false},
      {InsLineStrEdit, u"-\t_\t*", false},
  };
  for (const FitRule& rule : rules) rule.edit.background = MarkdownFits(md, rule.edit.text, rule.allowed, rule.ignoreCase);
  // The preset clears these four ticks; one set again while Markdown is on only turns its label
  // red and is not undone.
  for (CheckControl* check : {&PstHdrCheck, &ZenNoCheck, &LinkCrCheck, &TblAlgnCheck})
    check->labelColor = md && check->checked ? Color::kRed : Color::kWindowText;
  // The reverse case: an md extension is flagged only while Markdown is off.
  FilExtEdit.background = !md && IsMd(FilExtEdit.text) ? Color::kWarningBackground : Color::kWindow;
}

void MainWindowModel::PlaySoundActionUpdate() { PlaySoundAction.enabled = !EndSoundEdit.text.empty(); }

// Expects the tick to hold its new state already. Switching on overwrites the boxes without
// keeping their old values, so switching off can change only the extension.
void MainWindowModel::MarkdownCheckClick() {
  // While Loading is set, a change of the tick leaves all other controls as they are.
  if (Loading) return;
  if (!MarkdownCheck.checked) {
    // Only md gives way to txt; another extension, such as html, stays.
    if (IsMd(FilExtEdit.text)) FilExtEdit.text = u"txt";
    return;
  }
  static const PresetText kPreset[] = {
      {&MainWindowModel::B_BraEdit, u"**"},     {&MainWindowModel::B_KetEdit, u"**"},
      {&MainWindowModel::I_BraEdit, u"*"},      {&MainWindowModel::I_KetEdit, u"*"},
      {&MainWindowModel::U_BraEdit, u""},       {&MainWindowModel::U_KetEdit, u""},
      {&MainWindowModel::C_BraEdit, u"`"},      {&MainWindowModel::C_KetEdit, u"`"},
      {&MainWindowModel::HrStrEdit, u"-"},      {&MainWindowModel::IndentEdit, u"\\s\\s\\s\\s"},
      {&MainWindowModel::MarkEdit, u"*\\s"},    {&MainWindowModel::AltBraEdit, u"!["},
      {&MainWindowModel::AltKetEdit, u"]"},     {&MainWindowModel::LnkBraEdit, u"("},
      {&MainWindowModel::LnkKetEdit, u")"},     {&MainWindowModel::InsLineStrEdit, u"-"},
      {&MainWindowModel::FilExtEdit, u"md"},
  };
  // This also disables KinsokuCheck at the next MenuActionUpdate.
  FrcCrCheck.checked = false;
  PstHdrCheck.checked = false;
  // One more # is added per box, so HEdit[0] gets #\s and HEdit[2] gets ###\s, as the rules in
  // MenuActionUpdate expect.
  Text marks;
  for (EditControl& heading : HEdit) {
    marks += u'#';
    heading.text = marks + u"\\s";
  }
  for (const PresetText& preset : kPreset) (this->*preset.edit).text = preset.value;
  ZenNoCheck.checked = false;
  TblAlgnCheck.checked = false;  // Markdown writes its own tables
  // These ticks also enable the bracket boxes filled above at the next MenuActionUpdate.
  AltCheck.checked = ImgSrcCheck.checked = LinkCheck.checked = true;
  LinkCrCheck.checked = false;
  // Relative and fragment links are links of the document too; tables become pipe tables.
  ExtLnkCheck.checked = false;
  MdTableCheck.checked = true;
}

void MainWindowModel::LnWidEditChange() { CheckNumberBox(LnWidEdit, LnWidUpDown); }
void MainWindowModel::BlkLmtEditaChange() { CheckNumberBox(BlkLmtEdit, BlkLmtUpDown); }
void MainWindowModel::TitLmtEditChange() { CheckNumberBox(TitLmtEdit, TitLmtUpDown); }

// Takes the verdict from the font colour instead of parsing the text again, so the colour must
// match the latest text. True means the warning was shown.
bool MainWindowModel::NumberEditExit(EditControl& box) {
  if (box.fontColor != Color::kRed) return false;
  platform.ShowMessage(u"警告", OutOfRangeMessage(box.text), MessageIcon::kWarning, MessageButtons::kOk);
  return true;
}

}  // namespace quillet
