#include "app/gui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <exception>

#include "app/settings/app_paths.h"
#include "app/gui/accessible_interfaces.h"
#include "app/gui/app_icon.h"
#include "app/gui/dialogs.h"
#include "app/gui/input_list_widget.h"
#include "app/gui/preview_pane.h"
#include "app/gui/qt_platform.h"
#include "app/gui/rule_list_widget.h"
#include "app/window/settings_schema.h"
#include "app/window/window_layout.h"
#include "job/messages.h"
#include "job/preview_worker.h"
#include "util/utf.h"

namespace quillet::gui {
namespace {

// Tabs of equal width, leaving room at the right end for the panel of the two small buttons
// (the property "reservedWidth").
class EqualTabBar : public QTabBar {
 public:
  explicit EqualTabBar(QWidget* parent) : QTabBar(parent) {
    setExpanding(false);
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(false);
  }
  // QTabBar keeps the tab sizes it measured until something makes them stale; a new icon size
  // does, and the next layout asks tabSizeHint again.
  void Remeasure() { setIconSize(iconSize()); }

 protected:
  QSize tabSizeHint(int index) const override {
    QSize hint = QTabBar::tabSizeHint(index);
    const QWidget* pages = parentWidget();
    const int reserved = property("reservedWidth").toInt();
    if (count() > 0 && pages) hint.setWidth(std::max(hint.width(), (pages->width() - reserved) / count()));
    return hint;
  }
  QSize minimumTabSizeHint(int index) const override { return QTabBar::tabSizeHint(index); }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::DynamicPropertyChange) Remeasure();
    return QTabBar::event(event);
  }
};

class PageControl : public QTabWidget {
 public:
  explicit PageControl(QWidget* parent) : QTabWidget(parent), bar_(new EqualTabBar(this)) { setTabBar(bar_); }

 protected:
  // The tabs' width follows the control's, measured again before the tab bar is placed.
  void resizeEvent(QResizeEvent* event) override {
    bar_->Remeasure();
    QTabWidget::resizeEvent(event);
  }

 private:
  EqualTabBar* bar_;
};

QToolButton* FlatButton(const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::TabFocus);
  return button;
}

}  // namespace

MainWindow::MainWindow(MainWindowModel& model, QtPlatform& platform)
    : model_(model), platform_(platform), binder_([this](const Binder::Handler& handler) { Run(handler); }) {
  InstallAccessibleInterfaces();
  setObjectName(QStringLiteral("QuilletForm"));
  setWindowIcon(AppIcon());
  // System menu and minimise; no maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  platform_.SetWindow(this);
  platform_.SetStatusSink([this](const QString& text) { ShowStatusText(text); });

  central_ = new QWidget(this);
  central_->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(central_);
  // The client area changes size without the window doing so when the status bar shows or
  // hides (switching the display mode): the layout follows the client area.
  central_->installEventFilter(this);

  splitter_ = new QSplitter(Qt::Horizontal, central_);
  splitter_->setObjectName(QStringLiteral("PreviewSplitter"));
  auto* pages = new PageControl(splitter_);
  pages_ = pages;
  pages_->setObjectName(QStringLiteral("PageControl1"));
  pages_->addTab(BuildInputOutputTab(), QStringLiteral("入出力"));
  pages_->addTab(BuildConversionTab(), QStringLiteral("変換の設定"));
  pages_->addTab(BuildReplacementTab(), QStringLiteral("置換の設定"));
  pages_->addTab(BuildHeaderFooterTab(), QStringLiteral("ヘッダ/フッタ"));
  pages_->addTab(BuildOtherSettingsTab(), QStringLiteral("その他の設定"));
  const char* tabNames[] = {"TabSheet1", "TabSheet2", "TabSheet5", "TabSheet3", "TabSheet4"};
  for (int i = 0; i < 5; ++i) {
    pages_->widget(i)->setObjectName(QString::fromLatin1(tabNames[i]));
    pages_->widget(i)->setAccessibleName(pages_->tabText(i));
  }
  connect(pages_, &QTabWidget::currentChanged, this, &MainWindow::PageControl1Change);
  splitter_->addWidget(pages_);
  pages_->installEventFilter(this);  // the panel of the small buttons follows the tabs' width
  BuildPreview();
  binder_.State(model_.PageControl1, pages_);

  buttonPanel_ = new QWidget(central_);
  buttonPanel_->setObjectName(QStringLiteral("CmpBtnPanel"));
  auto* panelRow = new QHBoxLayout(buttonPanel_);
  panelRow->setContentsMargins(0, 0, 0, 0);
  panelRow->setSpacing(0);
  menuBtn_ = FlatButton(QStringLiteral("MenuBtn"), buttonPanel_);
  menuBtn_->setText(QStringLiteral("≡"));
  menuBtn_->setToolTip(QStringLiteral("メニュー"));
  menuBtn_->setAccessibleName(QStringLiteral("メニュー"));
  compactBtn_ = FlatButton(QStringLiteral("CompactBtn"), buttonPanel_);
  panelRow->addWidget(menuBtn_);
  panelRow->addWidget(compactBtn_);
  connect(compactBtn_, &QToolButton::clicked, this, [this] { Run([this] { CompactBtnClick(); }); });
  connect(menuBtn_, &QToolButton::clicked, this,
          [this] { toolMenu_->popup(menuBtn_->mapToGlobal(QPoint(0, menuBtn_->height()))); });
  auto* menuShortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_M), this);
  connect(menuShortcut, &QShortcut::activated, menuBtn_, &QToolButton::click);
  // The small start button of compact mode lives on the window itself.
  convBtnC_->setParent(central_);
  convBtnC_->hide();

  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [this] { ShowHelp(helpContext_); });

  BuildStatusBar();
  BuildMenus();
  // Drops are taken by the input list only; anywhere else they are refused.
  for (QWidget* widget : findChildren<QWidget*>()) widget->setAcceptDrops(false);
  setAcceptDrops(false);
  inputList_->setAcceptDrops(true);
  inputList_->viewport()->setAcceptDrops(true);
  for (QPushButton* button : findChildren<QPushButton*>()) {
    // A focused button takes Return itself, as in a dialog.
    button->setAutoDefault(true);
  }
  Refresh();
}

MainWindow::~MainWindow() { platform_.SetStatusSink({}); }

void MainWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  bar->setSizeGripEnabled(false);
  statusText_ = new QLabel(bar);
  MarkStatusText(statusText_);
  statusText_->setObjectName(QStringLiteral("StatusText"));
  statusText_->setAccessibleName(QStringLiteral("状態"));
  bar->addWidget(statusText_, 1);
  progress_ = new QProgressBar(bar);
  progress_->setObjectName(QStringLiteral("JobProgress"));
  progress_->setAccessibleName(QStringLiteral("進行状況"));
  progress_->setFormat(QStringLiteral("%v / %m"));
  progress_->setMaximumWidth(160);
  progress_->hide();
  bar->addPermanentWidget(progress_);
}

void MainWindow::Run(const std::function<void()>& handler) {
  try {
    if (handler) handler();
  } catch (const std::exception& error) {
    // The window's general error report: the error's own message.
    ShowMessageBox(this, QStringLiteral("Quillet"), QString::fromUtf8(error.what()), MessageIcon::kError,
                   MessageButtons::kOk);
  }
  Refresh();
}

void MainWindow::Refresh() {
  if (refreshing_) return;
  refreshing_ = true;
  model_.IdleUpdate();
  binder_.Push();
  PushInputList();
  PushRuleList();
  setWindowTitle(ToQ(model_.Caption));
  if (!model_.Busy) {
    SetStatusLabel(ToQ(model_.StatusBar1.text));
    progress_->hide();
  }
  saveIniItem_->setEnabled(model_.SaveIniAction.enabled);
  const bool hasSelection = model_.HtmFileList.SelCount() > 0, hasItems = model_.HtmFileList.Count() > 0;
  copyListAction_->setEnabled(hasSelection);
  selectAllAction_->setEnabled(hasItems);
  saveListAction_->setEnabled(hasItems);
  const CompactButtonFace face = CompactButtonFaceOf(model_.Compact);
  compactBtn_->setText(ToQ(face.caption));
  compactBtn_->setToolTip(ToQ(face.hint));
  compactBtn_->setAccessibleName(ToQ(face.hint));
  refreshing_ = false;
  SchedulePreview();
}

void MainWindow::PushInputList() {
  const ListControl& list = model_.HtmFileList;
  QSignalBlocker block(inputList_);
  QSignalBlocker blockSelection(inputList_->selectionModel());
  if (list.items != shownItems_) {
    inputList_->clear();
    QStringList rows;
    rows.reserve(qsizetype(list.items.size()));
    for (const Text& item : list.items) rows.push_back(ToQ(item));
    inputList_->addItems(rows);
    shownItems_ = list.items;
    shownSelection_.assign(list.items.size(), false);
    shownCurrent_ = -2;
  }
  if (list.itemIndex != shownCurrent_) {
    inputList_->selectionModel()->setCurrentIndex(inputList_->model()->index(list.itemIndex, 0),
                                                  QItemSelectionModel::NoUpdate);
    shownCurrent_ = list.itemIndex;
  }
  if (list.selected != shownSelection_) {
    QItemSelection selection;
    for (int i = 0; i < list.Count(); ++i) {
      if (!list.selected[size_t(i)]) continue;
      int last = i;
      while (last + 1 < list.Count() && list.selected[size_t(last + 1)]) ++last;
      selection.select(inputList_->model()->index(i, 0), inputList_->model()->index(last, 0));
      i = last;
    }
    inputList_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    shownSelection_ = list.selected;
  }
  inputList_->viewport()->update();
}

void MainWindow::PullInputListSelection() {
  ListControl& list = model_.HtmFileList;
  list.ClearSelection();
  const QModelIndexList rows = inputList_->selectionModel()->selectedIndexes();
  for (const QModelIndex& row : rows)
    if (row.row() >= 0 && row.row() < list.Count()) list.selected[size_t(row.row())] = true;
  list.itemIndex = inputList_->currentRow();
  shownSelection_ = list.selected;
  shownCurrent_ = list.itemIndex;
}

void MainWindow::PushRuleList() {
  const CheckListControl& rules = model_.RepCheckListBox;
  QSignalBlocker block(ruleList_);
  if (ruleList_->count() != rules.Count()) {
    ruleList_->clear();
    for (int i = 0; i < rules.Count(); ++i) {
      auto* item = new QListWidgetItem(ruleList_);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
  }
  for (int i = 0; i < rules.Count(); ++i) {
    QListWidgetItem* item = ruleList_->item(i);
    const QString text = ToQ(rules.items[size_t(i)]);
    if (item->text() != text) item->setText(text);
    const Qt::CheckState state = rules.checked[size_t(i)] ? Qt::Checked : Qt::Unchecked;
    if (item->checkState() != state) item->setCheckState(state);
  }
  if (ruleList_->currentRow() != rules.itemIndex) ruleList_->setCurrentRow(rules.itemIndex);
  ruleList_->viewport()->update();
}

void MainWindow::ShowStatusText(const QString& text) {
  // A running job changes the model between documents: the disabled start buttons and tabs
  // and the row being converted show at once.
  Refresh();
  if (model_.Busy) inputList_->viewport()->repaint();
  SetStatusLabel(text);
  // While a job of several documents runs, the bar shows which of them is converted.
  const int count = model_.HtmFileList.Count();
  if (model_.Busy && count >= 2 && text.startsWith(ToQ(messages::kConverting))) {
    int row = 0;
    while (row < count && !model_.HtmFileList.selected[size_t(row)]) ++row;
    progress_->setRange(0, count);
    progress_->setValue(std::min(row + 1, count));
    progress_->show();
  }
  statusBar()->repaint();
}

void MainWindow::SetStatusLabel(const QString& text) {
  const QString before = statusText_->text();
  statusText_->setText(text);
  AnnounceStatusText(statusText_, before);
}

void MainWindow::ConvertActionExecute() {
  if (!model_.ConvertAction.enabled) return;
  model_.ConvertActionExecute();
  // A close during the job waited for its end.
  if (closeAfterJob_) {
    closeAfterJob_ = false;
    QTimer::singleShot(0, this, &QWidget::close);
  }
}

void MainWindow::PageControl1Change(int index) { helpContext_ = TabHelpContext(index); }

void MainWindow::ShowHelp(int context) {
  const Text page = HelpPagePath(context);
  if (page.empty()) {
    ShowMessageBox(this, QStringLiteral("Quillet"), QStringLiteral("ヘルプが見つかりません。"),
                   MessageIcon::kInformation, MessageButtons::kOk);
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(ToQ(page)));
}

void MainWindow::Activate() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // The start button is the window's default button: Return that no control took starts the
  // job. Memos, open lists and menus and focused buttons take the key before it gets here.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    event->accept();
    if (model_.ConvertAction.enabled) Run([this] { ConvertActionExecute(); });
    return;
  }
  QMainWindow::keyPressEvent(event);
}

bool MainWindow::event(QEvent* event) {
  // The window cannot go while a job holds its state: a close stops the job as Esc does
  // (not in the pause at its end, which is over soon) and the window closes after it.
  if (event->type() == QEvent::Close && model_.Busy) {
    event->ignore();
    closeAfterJob_ = true;
    if (!platform_.Pausing()) platform_.RequestStop();
    return true;
  }
  return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (model_.Unattended) return event->accept();
  try {
    NotePreviewSizes();
    SaveGeometry();
    model_.SaveWindowState();
  } catch (const std::exception& error) {
    ShowMessageBox(this, QStringLiteral("Quillet"), QString::fromUtf8(error.what()), MessageIcon::kError,
                   MessageButtons::kOk);
  }
  event->accept();
}

}  // namespace quillet::gui
