// The settings schema: one table of every setting kept in the sections "Option" and
// "Convert", with its key, kind, default (in stored form) and control. Loading, saving and
// the conversion settings all walk this table, so a setting exists in one place only.
#pragma once

#include <span>

#include "app/window/controls.h"
#include "util/text.h"

namespace quillet {

class IniStore;
class MainWindowModel;

inline constexpr TextView kOptionSection = u"Option";
inline constexpr TextView kConvertSection = u"Convert";
inline constexpr TextView kReplaceSection = u"Replace";
inline constexpr TextView kGeneralSection = u"General";
inline constexpr TextView kHistorySection = u"IniHistory";

enum class SettingKind {
  kNumber,       // an edit box with an up-down control; stored as the edit's text
  kFlag,         // a check box; "1" or "0"
  kText,         // an edit box; stored and converted exactly as typed
  kEscapedText,  // an edit box holding the escape form; stored as typed, decoded for a conversion
  kEscapedMemo,  // a memo; stored through EncodeEscapes, shown decoded with CR LF line breaks
  kDestination,  // the window's Destination field (the three radio buttons); 0, 1 or 2
  kFieldText,    // a text field of the window without a control of its own (a folder)
  kComboIndex,   // the chosen entry of a combo box; -1 for none
};

struct SettingDef {
  TextView section;
  TextView key;  // in "Convert" also the name of the ConvertSettings field
  SettingKind kind;
  TextView defaultValue;  // the stored form: "1"/"0" for flags, digits for numbers
  // The control; its type follows from `kind` (EditControl, CheckControl, MemoControl or
  // ComboControl). None for kDestination and kFieldText.
  Control& (*control)(MainWindowModel&) = nullptr;
  UpDownControl& (*upDown)(MainWindowModel&) = nullptr;  // kNumber only
  Text& (*field)(MainWindowModel&) = nullptr;            // kFieldText only
  // Runs after the value was put into its control, as the window's own change handler would.
  void (*afterLoad)(MainWindowModel&) = nullptr;
};

// Every setting of "Option" and "Convert", in the order in which they are written.
std::span<const SettingDef> SettingsSchema();
// The same settings in the order in which they are read: "LastDir" first, "Destination"
// right after "AppName", and "Markdown" first in "Convert".
std::span<const SettingDef* const> SettingsReadOrder();
// The entry of that section and key (compared exactly), or null.
const SettingDef* FindSetting(TextView section, TextView key);

// Puts every setting from `store` into the model's controls; missing or unreadable values
// give their defaults. A stored number is limited to its up-down control's range and the
// edit shows the limited number; a number that does not read as one gives the default.
void LoadSchemaSettings(MainWindowModel& model, const IniStore& store);
// Writes every setting from the model's controls into `store`.
void SaveSchemaSettings(MainWindowModel& model, IniStore& store);

// The text a setting's control holds, in the form SaveSchemaSettings stores, without the
// quoting that protects surrounding double quotes (flags "1"/"0", numbers as typed).
Text SettingControlText(const MainWindowModel& model, const SettingDef& setting);

// A memo shows its lines separated by CR LF whatever breaks the text came with.
Text WithCrLfBreaks(TextView text);

// --- The geometry of the window in section "General" ------------------------------------------

struct WindowGeometry {
  int left = 0, top = 0;      // screen pixels
  int width = 0, height = 0;  // 1/96 inch, of the mode the geometry belongs to
};

// The stored position and the size pair of the given mode (defaults 600 x 580 normal,
// 224 x 110 compact).
WindowGeometry ReadWindowGeometry(const IniStore& store, bool compact);
// Writes "WinTop", "WinLeft" and the size pair of the given mode, leaving the other pair as
// it is. The window calls it right before SaveWindowState, which writes the rest of "General".
void WriteWindowGeometry(IniStore& store, const WindowGeometry& geometry, bool compact);
// The display-free part of restoring the window: "CompactPos", "Compact", "TopMost",
// "LastIniDir" and "LastTxtDir" (folders default to the program's folder), and the preview's
// "Preview", "PreviewWidth", "PreviewRendered" and "PreviewSplit" (kept within reason).
void RestoreWindowSettings(MainWindowModel& model, const IniStore& store);
// The narrowest preview pane, in 1/96 inch.
inline constexpr int kLeastPreviewWidth = 200;

}  // namespace quillet
