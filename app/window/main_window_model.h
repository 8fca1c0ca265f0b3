// The main window without a display: every control as a plain value, the window's fields,
// and its handlers under their own names. The Qt window only mirrors this model into widgets
// and forwards events; the unattended run and the tests use it directly.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "app/window/controls.h"
#include "app/settings/recent_files.h"
#include "engine/converter.h"
#include "job/job_driver.h"
#include "job/naming.h"
#include "job/platform.h"
#include "job/preview.h"

namespace quillet {

class IniStore;

// The number of the switch "-j": digits only, 0 for as many workers as the machine has cores,
// a number above kMostWorkers giving kMostWorkers; nothing for any other text.
std::optional<int> ParseWorkerCount(TextView text);

class MainWindowModel {
 public:
  explicit MainWindowModel(Platform& platform);
  ~MainWindowModel();

  // --- Tab "入出力": input list, destination, after-conversion ---------------------------
  ListControl HtmFileList;
  ButtonControl AddBtn, InputBtn, PasteBtn, DelBtn, ClrBtn, SortBtn, UpItemBtn, DowItemBtn;
  RadioControl ClipRadioBtn, SamDirRadioBtn, SetDirRadioBtn;  // tags 0, 1, 2
  EditControl DstDirEdit;
  ButtonControl RefDstBtn;
  CheckControl JoinCheck;
  EditControl FilNamEdit;
  EditControl FilExtEdit;
  CheckControl KillCheck, OpenAppCheck;
  EditControl AppNameEdit;
  ButtonControl RefAppBtn;
  ActionControl ConvertAction, ConvertAction2;

  // --- Tab "変換の設定": conversion settings, texts as typed (escaped forms included) -----
  EditControl LnWidEdit;
  UpDownControl LnWidUpDown;
  CheckControl FrcCrCheck;
  CheckControl KinsokuCheck;  // needs FrcCrCheck
  EditControl BlkLmtEdit;
  UpDownControl BlkLmtUpDown;
  CheckControl PstHdrCheck;
  EditControl HrStrEdit;
  std::array<EditControl, 6> HEdit;  // H1Edit .. H6Edit
  EditControl B_BraEdit, B_KetEdit, I_BraEdit, I_KetEdit, U_BraEdit, U_KetEdit, C_BraEdit, C_KetEdit;
  EditControl IndentEdit, MarkEdit;
  CheckControl ZenNoCheck;
  EditControl CelSepEdit;
  CheckControl TblAlgnCheck;
  CheckControl MdTableCheck;
  CheckControl AltCheck, ImgSrcCheck;
  EditControl DefAltEdit, AltBraEdit, AltKetEdit;
  CheckControl LinkCheck, ExtLnkCheck, LinkCrCheck;
  EditControl LnkBraEdit, LnkKetEdit;
  EditControl InsLineStrEdit, InsHrClsEdit;
  CheckControl InsHrSctCheckBox, InsHrArtCheckBox, InsHrNavCheckBox;
  EditControl DelBlkClsEdit, DelBlkIdEdit;
  CheckControl MarkdownCheck;

  // --- Tab "置換の設定": replacement rules ------------------------------------------------
  CheckListControl RepCheckListBox;  // rows "search<TAB>replacement", ticked = enabled
  EditControl FromStrEdit, ToStrEdit;
  ActionControl AddRepAction, ChgRepAction, DelRepAction, UpRepAction, DownRepAction;

  // --- Tab "ヘッダ/フッタ" ------------------------------------------------------------------
  CheckControl InsHdCheck, InsFtCheck;
  MemoControl HeadMemo, FootMemo;

  // --- Tab "その他の設定" -------------------------------------------------------------------
  CheckControl DropSubCheck, NaturalCheck, Tit2NamCheck;
  EditControl TitLmtEdit;
  UpDownControl TitLmtUpDown;
  CheckControl TitCvExChCheck, TitCvSpcCheck, AddNoCheck;
  ComboControl CodePageComboBox;
  CheckControl SureKillCheck, UseTrashCheck;
  EditControl EndSoundEdit;
  ActionControl PlaySoundAction;
  CheckControl TopMostCheck;
  ComboControl CmpPosCombo;

  // --- Window -------------------------------------------------------------------------------
  Control PageControl1;
  EditControl StatusBar1;  // one simple panel
  Text Caption = u"Quillet";

  // --- Window fields -----------------------------------------------------------------------
  bool Busy = false;
  bool CanConvert = false;
  int Destination = 0;          // 0 clipboard, 1 folder of the input, 2 chosen folder
  Text SourceDir;               // folder of the first item, no trailing separator
  bool FileNameEdited = false;  // the user typed into FilNamEdit since the window set it
  bool Loading = false;         // LoadSettings is running
  bool Compact = false;
  bool Unattended = false;
  bool NaturalOrder = true;     // the flag the list sort reads
  Text CurrentSettingsFile;     // named settings file last loaded or saved; empty: the main file
  Text LastDir, LastIniDir, LastTxtDir;
  RecentFiles History;
  Converter Conv;               // the one converter of the window
  Platform& platform;

  // --- The job (job driver) ---------------------------------------------------------------
  JobOutcome LastOutcome = JobOutcome::kDone;  // how the last job ended
  // Threads a job converts with: "Workers" of [General], or -j; 0 as many as the machine has cores.
  int Workers = 0;
  // A run beside other Quillets (--batch): the files it works with besides its outputs (the
  // download file) have names of its own.
  bool BesideOthers = false;
  void ConvertActionExecute();
  void ConvertActionUpdate();
  void UpdateJobState(bool deriveName);

  // --- Handlers that feed UpdateJobState --------------------------------------------------
  void DestRadioBtnClick(int tag);
  void DstDirEditChange();
  void JoinCheckClick();
  void HtmFileListClick();
  void FilNamEditChange();  // after the user typed: marks the name as edited
  void FilExtEditChange();
  void Tit2NamCheckClick();

  // --- Input list ---------------------------------------------------------------------------
  void AddItem(Text text);
  void InputBtnClick(const Text& typed);        // the text of the input box, empty for Cancel
  void PasteBtnClick();
  void DelBtnClick();
  void ClrBtnClick();
  void SortBtnClick();
  void UpItemBtnClick();
  void DowItemBtnClick();
  void HtmFileListKeyDown(const Text& keyName);  // "DEL", "Ctrl+V", ...
  void CopyListActionExecute();
  void SelectAllActionExecute();
  // The file dialogs are the window's; these take the chosen files.
  void AddFiles(const StringList& chosen);       // the add dialog confirmed
  bool SaveList(const Text& path);               // false: "保存に失敗しました。" was shown
  void LoadList(const Text& path);               // throws std::system_error when unreadable
  void DropItems(const StringList& dropped, int dropKind);
  // Rows dragged inside the list and dropped on row `target`.
  void HtmFileListDragDrop(int target);

  // --- Settings ------------------------------------------------------------------------------
  IniStore& MainStore();
  void OpenMainStore(const Text& path);
  void LoadSettings(const Text& fileName);       // empty: the main store
  void SaveSettings(const Text& fileName);       // empty: the main store
  void SaveWindowState();                        // geometry, folders, history and settings at exit
  void LoadIniItemClick(const Text& chosen);
  void SaveIniActionExecute();
  void SaveAsIniItemClick(const Text& chosen);
  void FileHistItemClick(int index);
  void DefaultIniItemClick();
  // Copies every conversion setting from the controls into `cv` (escaped texts decoded).
  void FillConverterSettings(ConvertSettings& cv) const;

  // --- Replacement rules ----------------------------------------------------------------------
  void AddRepActionExecute();
  void ChgRepActionExecute();
  void DelRepActionExecute();
  void UpRepActionExecute();
  void DownRepActionExecute();
  void RepActionsUpdate();
  void RepCheckListBoxClick();

  // --- Idle updates, the Markdown preset and the number boxes --------------------------------
  ActionControl SaveIniAction;  // "設定ファイルを上書き保存(&S)": only while a named file is current
  int MacroTarget = 0;          // 0 the header's, 1 the footer's macro button opened the menu
  // Everything the window refreshes when it is idle: the start actions and list buttons, the
  // rule editor, the dependent controls, the Markdown colours and the small actions.
  void IdleUpdate();
  // Enables the controls that depend on a check and colours the controls for Markdown.
  void MenuActionUpdate();
  void PlaySoundActionUpdate();
  // Ticking Markdown loads its preset; unticking turns the extension "md" back into "txt".
  void MarkdownCheckClick();
  void LnWidEditChange();
  void BlkLmtEditaChange();
  void TitLmtEditChange();
  // A number box lost the focus: true when it held a number out of range, which was then
  // reported (the focus is to return to the box).
  bool NumberEditExit(EditControl& box);

  // --- The preview: the output of one entry under the current controls ---------------------
  // The pane's state, kept in [General]: shown, its width in 1/96 inch, the rendering of
  // Markdown beside the source and the source's share of the height in per mille.
  bool PreviewShown = false;
  int PreviewWidth = 440;
  bool PreviewRendered = true;
  int PreviewSplit = 500;
  // What the preview shows now: the focused entry (the first when none has the focus) with
  // every setting the job would read from the controls; nothing with an empty list.
  std::optional<PreviewRequest> CurrentPreviewRequest();

  // --- Start-up -----------------------------------------------------------------------------------
  struct CommandLine {
    Text outputFolder, outputName, settingsFile;
    bool markdown = false;  // --markdown: the Markdown preset over the settings loaded
    std::optional<int> workers;  // -j
  };
  static constexpr TextView kMarkdownSwitch = u"--markdown";
  // Reads the arguments into the input list and returns the switches.
  CommandLine ReadCommandLine(const StringList& args);
  // Whether a start whose inputs make a ready job runs it at once, without the window.
  enum class UnattendedStart {
    kAlways,           // the command line: the job runs
    kNever,            // a window opened for the user never runs the job by itself
    kUnlessClipboard,  // a start from the desktop: the clipboard's text would reach nobody
                       // (standard output goes nowhere a person reads), so the window opens
  };
  // Window creation: command line, main store, settings, history; runs the unattended job when
  // the inputs make a ready job and `start` allows it. Returns true when the job ran (the
  // window is not to be shown).
  bool FormCreate(const StringList& args, const Text& mainSettingsPath,
                  UnattendedStart start = UnattendedStart::kAlways);

 private:
  class JobAdapter;
  void PreviewOutputName(bool single);
  TitleNameOptions TitleOptions() const;

  std::unique_ptr<IniStore> mainStore_;
  bool updateGuard_ = false;
};

}  // namespace quillet
