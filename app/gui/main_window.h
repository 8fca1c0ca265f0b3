// The main window: five tabs, the tool, macro and list menus, the two display modes, and the
// job run from the window. It holds no logic of its own beyond placing widgets: every event
// goes to the model's handler of the same name, and the model's state is mirrored back.
#pragma once

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/gui/binder.h"
#include "app/window/main_window_model.h"
#include "app/window/window_layout.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;

namespace quillet {
class PreviewWorker;
}

namespace quillet::gui {

class InputListWidget;
class PreviewPane;
class RuleListWidget;
class QtPlatform;
struct DroppedItems;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow(MainWindowModel& model, QtPlatform& platform);
  ~MainWindow() override;

  // The first showing: geometry and folders restored, the display mode's layout applied.
  void FormShow();
  // Brings the window to the front, restored if minimised (a second instance asked).
  void Activate();
  // Runs the idle update handlers and mirrors the model into the widgets.
  void Refresh();
  // Calls a handler as the window calls every handler: errors reported, the window refreshed.
  void Run(const std::function<void()>& handler);

  MainWindowModel& Model() { return model_; }
  bool IsCompact() const { return model_.Compact; }
  // The scale of lengths given in 1/96 inch.
  double Dpi() const;
  QMenu* ToolMenu() const { return toolMenu_; }
  QMenu* MacroMenu() const { return macroMenu_; }
  QMenu* ListMenu() const { return listMenu_; }

  // Handlers of the window's own (the model has the rest).
  void CompactBtnClick();
  void TopMostCheckClick();
  void PageControl1Change(int index);
  void ShowHelp(int context);
  void ConvertActionExecute();
  // Shows or hides the preview pane, widening or narrowing the window by its width.
  void PreviewActionExecute();
  PreviewPane* Preview() const { return preview_; }
  QAction* PreviewAction() const { return previewAction_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Building (one file per tab).
  QWidget* BuildInputOutputTab();
  QWidget* BuildConversionTab();
  QWidget* BuildReplacementTab();
  QWidget* BuildHeaderFooterTab();
  QWidget* BuildOtherSettingsTab();
  void BuildMenus();
  void BuildAboutEntries(QMenu* about);
  void BuildStatusBar();

  // The input list and the rule list, mirrored as a whole.
  void PushInputList();
  void PullInputListSelection();
  void PushRuleList();
  void OnExternalDrop(const DroppedItems& items);
  void OnListKey(const QString& name);

  // Dialogs of the tabs.
  void AddBtnClick();
  void InputBtnClick();
  void RefDstBtnClick();
  void RefAppBtnClick();
  void RefSndBtnClick();
  void SaveListActionExecute();
  void LoadListActionExecute();
  void LoadIniItemClick();
  void SaveAsIniItemClick();
  void DefaultIniItemClick();
  void RefreshHistoryMenu();
  void RefMacBtnClick(int tag);
  void PopRefItemClick(const QString& caption);
  void NumberEditExit(EditControl& box, QWidget* edit);
  void ShowStatusText(const QString& text);
  void SetStatusLabel(const QString& text);

  // The preview (main_window_preview.cpp): built hidden, its worker started at the first
  // showing; a change of what it depends on asks for a new one after a short pause.
  void BuildPreview();
  void SchedulePreview();
  void StartPreview();
  void PreviewDelivered(std::uint64_t generation, const std::shared_ptr<const PreviewResult>& result);
  void ReloadPreview();
  void NotePreviewSizes();

  // Display modes and geometry.
  void ApplyLayout();
  void PlacePanel();
  Size PanelButtonsSize() const;
  void PlaceListButtons();
  void SetMinimumSizeOfMode();
  void KeepOnScreen();
  void WatchFrameUntilReported(int triesLeft);
  void SaveGeometry();
  QSize ScaledSize(int width96, int height96) const;

  MainWindowModel& model_;
  QtPlatform& platform_;
  Binder binder_;
  bool refreshing_ = false;
  bool shown_ = false;
  bool keepingOnScreen_ = false;
  bool closeAfterJob_ = false;  // the window was closed while a job ran
  int helpContext_ = 4;  // the page F1 opens: the shown tab's

  QWidget* central_ = nullptr;
  QSplitter* splitter_ = nullptr;  // the tabs and the preview side by side
  QTabWidget* pages_ = nullptr;
  PreviewPane* preview_ = nullptr;
  QAction* previewAction_ = nullptr;
  QTimer* previewPause_ = nullptr;   // the pause after a change before the preview is asked for
  QTimer* previewBusy_ = nullptr;    // shows the busy indication of a slow preview
  std::unique_ptr<PreviewWorker> previewWorker_;
  std::optional<PreviewRequest> previewWanted_;  // what the preview is to show
  std::optional<PreviewRequest> previewAsked_;   // what was last asked of the worker
  std::uint64_t previewGeneration_ = 0;          // of that request
  Text previewShownItem_;                        // the entry whose output the pane shows
  bool previewWidthDue_ = false;  // the pane shows and waits for the window to grow
  QWidget* buttonPanel_ = nullptr;
  QToolButton* menuBtn_ = nullptr;
  QToolButton* compactBtn_ = nullptr;
  QGroupBox* inputGroup_ = nullptr;
  QWidget* inputTabTop_ = nullptr;  // where the input group sits in normal mode
  InputListWidget* inputList_ = nullptr;
  QWidget* listButtonRow_ = nullptr;
  std::array<QPushButton*, 8> listButtons_{};
  QPushButton* convBtn_ = nullptr;
  QPushButton* convBtnC_ = nullptr;
  RuleListWidget* ruleList_ = nullptr;
  QPlainTextEdit* headMemo_ = nullptr;
  QPlainTextEdit* footMemo_ = nullptr;
  QWidget* headerPart_ = nullptr;
  QWidget* footerPart_ = nullptr;
  QLabel* statusText_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QMenu* toolMenu_ = nullptr;
  QMenu* historyMenu_ = nullptr;
  QMenu* macroMenu_ = nullptr;
  QMenu* listMenu_ = nullptr;
  QAction* saveIniItem_ = nullptr;
  QAction* copyListAction_ = nullptr;
  QAction* selectAllAction_ = nullptr;
  QAction* saveListAction_ = nullptr;
  std::array<QAction*, 20> historyItems_{};
  StringList shownItems_;
  std::vector<bool> shownSelection_;
  int shownCurrent_ = -2;
};

}  // namespace quillet::gui
