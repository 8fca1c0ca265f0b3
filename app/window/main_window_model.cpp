/*
 * Keeps the main window's dependent state in step with its list and controls, and carries out the
 * start from the command line. Handlers change a value and call UpdateJobState, which settles the
 * destination, the output name, the status text and CanConvert. ConvertActionUpdate is a separate
 * step that turns CanConvert and Busy into enabled buttons, so a change of either shows only after
 * it has run. FormCreate fills the list from the arguments, loads the settings, lays the switches
 * over them and may then run the job at once.
 */
#include "app/window/main_window_model.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "app/settings/app_paths.h"
#include "app/settings/ini_store.h"
#include "app/window/settings_schema.h"
#include "app/window/input_list.h"
#include "job/document_workers.h"
#include "job/messages.h"
#include "job/naming.h"
#include "util/path.h"
#include "util/utf.h"

namespace quillet {
namespace {

constexpr TextView kWorkersKey = u"Workers";

// The value of "-j": the digits after it ("-j4"), else the next argument when that is all
// digits ("-j 4", which is then no input), else 0, as many as the machine has cores. Nothing
// when other characters follow it: the switch is then ignored, as unknown ones are.
std::optional<int> ReadWorkersSwitch(TextView attached, const StringList& args, size_t& at) {
  if (!attached.empty()) return ParseWorkerCount(attached);
  // "-j 4" gives 4 and moves `at` on, so the caller's loop skips the number; "-j page.htm" gives 0
  // and leaves page.htm to be read as an input.
  const std::optional<int> next = at + 1 < args.size() ? ParseWorkerCount(TrimControls(args[at + 1])) : std::nullopt;
  if (next) ++at;
  return next.value_or(0);
}

Text ReadyText(int count) {
  Text format = messages::kReadyFormat;
  size_t at = format.find(u"%u");
  // The format must contain "%u": without it `at` is npos and replace throws.
  return format.replace(at, 2, FromUtf8(std::to_string(count)));
}

}  // namespace

std::optional<int> ParseWorkerCount(TextView text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    // Capping at each digit keeps a long number from overflowing, and the loop still looks at the
    // remaining characters, so a letter after many digits is refused.
    value = std::min(value * 10 + (c - u'0'), kMostWorkers);
  }
  return value;
}

MainWindowModel::MainWindowModel(Platform& platformServices) : platform(platformServices) {
  // The tags are the values of Destination, as DestRadioBtnClick stores them.
  ClipRadioBtn.tag = 0;
  SamDirRadioBtn.tag = 1;
  SetDirRadioBtn.tag = 2;
  LnWidUpDown.min = 1;
  LnWidUpDown.max = 250;
  BlkLmtUpDown.min = 1;
  BlkLmtUpDown.max = 100;
  TitLmtUpDown.min = 8;
  TitLmtUpDown.max = 200;
  CodePageComboBox.items = {u"ShiftJIS", u"JIS (ISO-2022-JP)", u"EUC-JP", u"UTF-8", u"UTF-16"};
  CmpPosCombo.items = {u"左上", u"右上", u"右下", u"左下"};
  const std::pair<ButtonControl*, const char16_t*> captions[] = {
      {&AddBtn, u"追加(&A)..."}, {&InputBtn, u"入力(&B)..."}, {&PasteBtn, u"貼付(&P)"}, {&DelBtn, u"解除"},
      {&ClrBtn, u"クリア"},      {&SortBtn, u"ソート"},       {&UpItemBtn, u"上へ(&U)"}, {&DowItemBtn, u"下へ(&D)"}};
  for (const auto& [button, caption] : captions) button->caption = caption;
}

// Defined here because the unique_ptr to IniStore needs the complete type, which the header only
// declares.
MainWindowModel::~MainWindowModel() = default;

void MainWindowModel::UpdateJobState(bool deriveName) {
  // A call that arrives while another is at work returns without changing anything.
  if (updateGuard_) return;
  updateGuard_ = true;
  const int count = HtmFileList.Count();
  // One named output file: the clipboard takes no name, and several items give one file only when
  // joined. The corrections of Destination below only turn 1 into 2, so this stays right.
  const bool single = Destination != 0 && (count == 1 || JoinCheck.checked);
  if (deriveName && count > 0 && Destination != 0) PreviewOutputName(single);

  bool anyAddress = false;
  for (const Text& item : HtmFileList.items) anyAddress = anyAddress || IsAddress(item);
  SourceDir = count > 0 ? DirName(HtmFileList.items[0]) : Text();
  bool differ = false;
  for (int i = 1; i < count && !differ; ++i) differ = DirName(HtmFileList.items[i]) != SourceDir;

  SamDirRadioBtn.enabled = !anyAddress;
  // An address has no folder to write beside, and joined items from different folders have no
  // common one. With /a/x.htm and /b/y.htm joined, Destination goes from 1 to 2, and it is not
  // turned back when the items change again.
  if (anyAddress && Destination == 1) Destination = 2;
  if (JoinCheck.checked && differ && Destination == 1) Destination = 2;
  ClipRadioBtn.checked = Destination == 0;
  SamDirRadioBtn.checked = Destination == 1;
  SetDirRadioBtn.checked = Destination == 2;
  DstDirEdit.enabled = RefDstBtn.enabled = Destination == 2;
  FilNamEdit.enabled = OpenAppCheck.enabled = single;

  // The first thing missing decides the message: input, then name, then folder. The clipboard
  // needs neither of the last two.
  CanConvert = false;
  if (count == 0) {
    StatusBar1.text = messages::kNeedInput;
  } else if (Destination != 0 && FilNamEdit.text.empty()) {
    StatusBar1.text = messages::kNeedFileName;
  } else if (Destination == 2 && DstDirEdit.text.empty()) {
    StatusBar1.text = messages::kNeedFolder;
  } else {
    StatusBar1.text = ReadyText(count);
    CanConvert = true;
  }
  updateGuard_ = false;
}

// The output name the window shows while the list changes: from the first item for a
// single output, else from the focused row.
void MainWindowModel::PreviewOutputName(bool single) {
  // With several outputs and no focused row, the name shown stays as it is.
  int row = single ? 0 : HtmFileList.itemIndex;
  if (row < 0 || row >= HtmFileList.Count()) return;
  NamePreview preview = PreviewName(HtmFileList.items[size_t(row)], Tit2NamCheck.checked, TitleOptions());
  FilNamEdit.text = preview.Name;
  FilNamEdit.fontColor = preview.IsPlaceholder ? Color::kRed : Color::kWindowText;
  // The name is now the window's own, so it no longer counts as typed.
  FileNameEdited = false;
}

TitleNameOptions MainWindowModel::TitleOptions() const {
  return {TitCvExChCheck.checked, TitCvSpcCheck.checked, TitLmtEdit.text};
}

void MainWindowModel::ConvertActionUpdate() {
  ConvertAction.enabled = ConvertAction2.enabled = CanConvert && !Busy;
  PageControl1.enabled = !Busy;
  const int count = HtmFileList.Count(), selected = HtmFileList.SelCount();
  DelBtn.enabled = selected > 0;
  ClrBtn.enabled = count > 0;
  SortBtn.enabled = count > 1;
  // Moving works on a single entry, so a wider selection disables both buttons.
  UpItemBtn.enabled = DowItemBtn.enabled = selected == 1 && count > 1;
}

void MainWindowModel::HtmFileListDragDrop(int target) { MoveSelectedTo(HtmFileList, target); }

void MainWindowModel::DestRadioBtnClick(int tag) {
  Destination = tag;
  UpdateJobState(true);
}

// These pass true, so a name the user typed gives way to a derived one if a file is to be written
// and a row is there to take it from.
void MainWindowModel::DstDirEditChange() { UpdateJobState(true); }
void MainWindowModel::JoinCheckClick() { UpdateJobState(true); }
void MainWindowModel::HtmFileListClick() { UpdateJobState(true); }

void MainWindowModel::FilNamEditChange() {
  FilNamEdit.fontColor = Color::kWindowText;
  FileNameEdited = true;
  // False keeps the name just typed from being replaced by a derived one.
  UpdateJobState(false);
}

void MainWindowModel::FilExtEditChange() {
  if (FilExtEdit.text.find(u'.') != Text::npos) FilExtEdit.text = RemoveDots(FilExtEdit.text);
}

void MainWindowModel::Tit2NamCheckClick() {
  const bool on = Tit2NamCheck.checked;
  TitLmtEdit.enabled = TitLmtUpDown.enabled = TitCvExChCheck.enabled = TitCvSpcCheck.enabled = on;
}

MainWindowModel::CommandLine MainWindowModel::ReadCommandLine(const StringList& args) {
  CommandLine line;
  for (size_t at = 0; at < args.size(); ++at) {
    Text arg = TrimControls(args[at]);
    // A blank argument ends the reading; those after it are ignored.
    if (arg.empty()) break;
    if (arg == kStandardInputItem) {
      AddItem(arg);
      continue;
    }
    // Tested before the short switches, which would otherwise swallow it as an unknown one.
    if (arg == kMarkdownSwitch) {
      line.markdown = true;
      continue;
    }
    if (arg.size() >= 2 && arg[0] == u'-') {
      Text rest = arg.substr(2);
      if ((arg[1] == u'O' || arg[1] == u'o') && !rest.empty()) {
        line.outputFolder = FolderPart(rest);
        line.outputName = FileNamePart(rest);
      } else if (arg[1] == u'I' || arg[1] == u'i') {
        line.settingsFile = rest;
      } else if (arg[1] == u'j') {
        // A malformed count leaves the value of an earlier -j in place.
        if (std::optional<int> workers = ReadWorkersSwitch(rest, args, at)) line.workers = workers;
      }
      continue;
    }
    if (arg[0] == u'-') continue;
    Text name = BaseName(arg);
    StringList found;
    if (IsDirectory(arg))
      FindFiles(arg, u"*.*htm*", found, true);
    else if (name.find_first_of(u"*?") != Text::npos)
      FindFiles(arg.find(u'/') == Text::npos ? Text(u".") : DirName(arg), name, found, false);
    else
      AddItem(arg);
    // Found files are added directly, without the check for duplicates that AddItem makes.
    for (Text& file : found) HtmFileList.Add(std::move(file));
  }
  return line;
}

bool MainWindowModel::FormCreate(const StringList& args, const Text& mainSettingsPath, UnattendedStart start) {
  Loading = false;
  CanConvert = Busy = false;
  // The arguments come first because they name the settings file, but their switches are applied
  // after loading, so that they win over stored values.
  CommandLine line = ReadCommandLine(args);
  OpenMainStore(mainSettingsPath);
  CurrentSettingsFile.clear();
  LoadSettings(line.settingsFile.empty() ? Text() : CompleteSettingsPath(line.settingsFile));
  // --markdown: the preset over the settings loaded, as a tick of the box puts it there.
  if (line.markdown) {
    MarkdownCheck.checked = true;
    MarkdownCheckClick();
  }
  History.Load(MainStore(), u"IniHistory");
  History.RelativePath = true;
  // Read from the main store even when a named settings file was loaded; a negative number counts
  // as 0.
  Workers = std::max(0, MainStore().ReadInteger(kGeneralSection, kWorkersKey, 0));
  if (line.workers) Workers = *line.workers;
  Unattended = false;
  if (HtmFileList.Count() == 0) return false;

  if (!line.outputFolder.empty()) {
    DstDirEdit.text = line.outputFolder;
    Destination = 2;
  }
  if (!line.outputName.empty()) {
    // "page.txt" gives the name "page"; the rest from position 4, ".txt", gives the extension
    // "txt". A name without an extension keeps the one from the settings.
    FilNamEdit.text = RemoveExtension(line.outputName);
    Text ext = line.outputName.substr(FilNamEdit.text.size());
    ext = RemoveDots(ext);
    if (!ext.empty()) FilExtEdit.text = ext;
    FileNameEdited = true;
    // A given name asks for a file, so the clipboard gives way to the input's folder;
    // UpdateJobState may still move that to 2.
    if (Destination == 0) Destination = 1;
  }
  UpdateJobState(false);
  // A job that lacks a name or folder opens the window instead, whatever `start` says.
  Unattended = CanConvert && (start == UnattendedStart::kAlways ||
                              (start == UnattendedStart::kUnlessClipboard && Destination != 0));
  if (Unattended) ConvertActionExecute();
  return Unattended;
}

}  // namespace quillet
