// The window side of the settings: the main store, loading and saving settings files, the
// settings commands of the tool menu, and the conversion settings taken from the controls.
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>

#include "app/settings/app_paths.h"
#include "app/settings/ini_store.h"
#include "app/window/main_window_model.h"
#include "app/window/rule_store.h"
#include "app/window/settings_schema.h"
#include "engine/settings.h"
#include "util/path.h"
#include "util/utf.h"

namespace quillet {
namespace {

constexpr TextView kApplicationTitle = u"Quillet";

// Output code pages in the order of the entries of the output-code list.
constexpr int kOutputCodePages[] = {932, 50220, 20932, 65001, 1200};

Text CaptionFor(const Text& settingsFile) {
  if (settingsFile.empty()) return Text(kApplicationTitle);
  return Text(kApplicationTitle) + u" - [" + BaseName(settingsFile) + u"]";
}

// Clears the loading flag on every way out of LoadSettings.
class LoadingScope {
 public:
  explicit LoadingScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~LoadingScope() { flag_ = false; }
  LoadingScope(const LoadingScope&) = delete;
  LoadingScope& operator=(const LoadingScope&) = delete;

 private:
  bool& flag_;
};

// A number box as the converter takes it: the typed number, its default when the text is
// not one, kept within the box's range, because the converter relies on that range.
Text ConverterNumber(const EditControl& edit, const UpDownControl& upDown, TextView defaultValue) {
  int number = 0;
  if (!ParseInt(edit.text, number)) ParseInt(defaultValue, number);
  number = number < upDown.min ? upDown.min : number > upDown.max ? upDown.max : number;
  return FromUtf8(std::to_string(number));
}

// A setting's value as the converter takes it: escaped texts decoded, the others as typed.
Text ConverterValue(const MainWindowModel& constModel, const SettingDef& setting) {
  if (setting.kind == SettingKind::kEscapedText) return DecodeEscapes(SettingControlText(constModel, setting));
  if (setting.kind != SettingKind::kNumber) return SettingControlText(constModel, setting);
  auto& model = const_cast<MainWindowModel&>(constModel);  // the accessors are only read through
  return ConverterNumber(static_cast<const EditControl&>(setting.control(model)), setting.upDown(model),
                         setting.defaultValue);
}

}  // namespace

IniStore& MainWindowModel::MainStore() {
  if (!mainStore_) OpenMainStore(MainSettingsPath());
  return *mainStore_;
}

void MainWindowModel::OpenMainStore(const Text& path) { mainStore_ = std::make_unique<IniStore>(path); }

void MainWindowModel::LoadSettings(const Text& fileName) {
  std::unique_ptr<IniStore> named;
  if (!fileName.empty()) named = std::make_unique<IniStore>(fileName);
  const IniStore& store = named ? *named : MainStore();
  LoadingScope loading(Loading);
  LoadSchemaSettings(*this, store);
  LoadRules(store, RepCheckListBox);
  CurrentSettingsFile = fileName;
  Caption = CaptionFor(fileName);
}

void MainWindowModel::SaveSettings(const Text& fileName) {
  std::unique_ptr<IniStore> named;
  if (!fileName.empty()) named = std::make_unique<IniStore>(fileName);
  IniStore& store = named ? *named : MainStore();
  SaveSchemaSettings(*this, store);
  SaveRules(store, RepCheckListBox);
  if (fileName.empty() && store.IsModified()) EnsureAppDir();  // the settings folder may be new
  store.UpdateFile();
  if (fileName.empty()) return;
  Caption = CaptionFor(fileName);
  CurrentSettingsFile = fileName;
}

// The window writes its position and size first (WriteWindowGeometry), as they lead the
// section "General"; everything else that is kept at exit follows here.
void MainWindowModel::SaveWindowState() {
  IniStore& store = MainStore();
  store.WriteBool(kGeneralSection, u"Compact", Compact);
  store.WriteInteger(kGeneralSection, u"CompactPos", CmpPosCombo.itemIndex);
  store.WriteBool(kGeneralSection, u"TopMost", TopMostCheck.checked);
  store.WriteString(kGeneralSection, u"LastIniDir", LastIniDir);
  store.WriteString(kGeneralSection, u"LastTxtDir", LastTxtDir);
  store.WriteBool(kGeneralSection, u"Preview", PreviewShown);
  store.WriteInteger(kGeneralSection, u"PreviewWidth", PreviewWidth);
  store.WriteBool(kGeneralSection, u"PreviewRendered", PreviewRendered);
  store.WriteInteger(kGeneralSection, u"PreviewSplit", PreviewSplit);
  History.Save(store, Text(kHistorySection));
  SaveSettings(Text());
}

void MainWindowModel::LoadIniItemClick(const Text& chosen) {
  if (chosen.empty()) return;
  LoadSettings(chosen);
  LastIniDir = DirName(chosen);
  History.Add(chosen);
}

void MainWindowModel::SaveIniActionExecute() {
  if (!CurrentSettingsFile.empty()) SaveSettings(CurrentSettingsFile);
}

void MainWindowModel::SaveAsIniItemClick(const Text& chosen) {
  if (chosen.empty()) return;
  SaveSettings(chosen);
  LastIniDir = DirName(chosen);
}

void MainWindowModel::FileHistItemClick(int index) {
  const Text path = History.Get(index);
  if (path.empty()) return;
  LoadSettings(path);
  History.Add(path);
}

// The main settings file goes, and with an empty store every setting shows its default;
// the file is written again at exit.
void MainWindowModel::DefaultIniItemClick() {
  IniStore& store = MainStore();
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::path(ToUtf8(store.FileName())), ignored);
  store.Clear();
  LoadSettings(Text());
}

void MainWindowModel::FillConverterSettings(ConvertSettings& cv) const {
  for (const SettingDef& setting : SettingsSchema()) {
    if (setting.section == kConvertSection) SetSettingByName(cv, setting.key, ConverterValue(*this, setting));
  }
  cv.HeadText = InsHdCheck.checked ? HeadMemo.text : Text();
  cv.FootText = InsFtCheck.checked ? FootMemo.text : Text();
  const int entry = CodePageComboBox.itemIndex;
  cv.OutputCodePage = entry >= 0 && entry < int(std::size(kOutputCodePages)) ? kOutputCodePages[entry] : 932;
}

}  // namespace quillet
