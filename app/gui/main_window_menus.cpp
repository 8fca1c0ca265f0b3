// The tool menu (settings files, history, help, about), the macro menu of the header and
// footer, and the list menu of the input list.
#include <QAction>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QUrl>
#include <QWidgetAction>

#include "app/window/about_info.h"
#include "app/settings/app_paths.h"
#include "app/gui/app_icon.h"
#include "app/gui/dialogs.h"
#include "app/gui/input_list_widget.h"
#include "app/gui/main_window.h"
#include "app/window/window_layout.h"
#include "util/path.h"

namespace quillet::gui {
namespace {

// The tool menu's F1 filter passes this to ShowHelp, while the menu's help entry passes 0.
constexpr int kToolMenuHelpContext = 8;

// One half of the about banner: black, half of the icon, a white text, and its part of a
// sunken frame around the pair.
class AboutBanner : public QWidget {
 public:
  // The flag picks the object name and the weight, so the upper half is bold. The font is set here
  // because sizeHint and paintEvent both work with the widget's own font.
  AboutBanner(bool upper, QString text, QWidget* parent) : QWidget(parent), upper_(upper), text_(std::move(text)) {
    setObjectName(upper ? QStringLiteral("AbautInf1Item") : QStringLiteral("AboutInf2Item"));
    setAccessibleName(text_);
    QFont bold = font();
    bold.setBold(upper_);
    setFont(bold);
  }

  // At least 44 wider than the version text and 2 taller than an entry.
  QSize sizeHint() const override {
    // Both halves measure the version text as well as their own, each in its own font, so neither
    // becomes narrower than the version line. With a widest text of 100, a font height of 15 and
    // unscaled lengths, the hint is 100 + 44 + 12 = 156 wide and 15 + 6 + 2 = 23 tall.
    const QFontMetrics metrics(font());
    const int width = std::max(metrics.horizontalAdvance(VersionTextQ()), metrics.horizontalAdvance(text_));
    return QSize(width + Scaled(44) + Scaled(12), metrics.height() + Scaled(6) + 2);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The icon straddles the two entries: its upper half on the first, its lower on the second.
    const int iconSize = Scaled(32);
    // The same full icon is drawn twice, and the widget's edge cuts off the other half. At a
    // height of 23 and a 32 pixel icon, the upper entry starts it at 7 and shows 16 rows. The
    // lower entry starts it at -16 and shows the remaining 16.
    const int iconTop = upper_ ? height() - Scaled(16) : -Scaled(16);
    painter.drawPixmap(QRect(Scaled(4), iconTop, iconSize, iconSize), AppIconPixmap(32, devicePixelRatioF()));
    painter.setPen(Qt::white);
    const int left = upper_ ? Scaled(44) : Scaled(48);
    painter.drawText(QRect(left, 0, width() - left, height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
    // The sunken frame: dark on the left and top, light on the right and bottom.
    const QColor dark(128, 128, 128), light(255, 255, 255);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    painter.setPen(dark);
    painter.drawLine(r.topLeft(), r.bottomLeft());
    // The top line belongs to the upper half and the bottom line to the lower, so no line crosses
    // the joint and the two entries read as one frame.
    if (upper_) painter.drawLine(r.topLeft(), r.topRight());
    painter.setPen(light);
    painter.drawLine(r.topRight(), r.bottomRight());
    if (!upper_) painter.drawLine(r.bottomLeft(), r.bottomRight());
  }

 private:
  // Lengths are given for 96 dpi. A reported dpi of zero or less falls back to 96, so ScaleLength
  // never gets such a value.
  int Scaled(int length96) const { return ScaleLength(length96, logicalDpiX() > 0 ? logicalDpiX() : 96); }
  static QString VersionTextQ() { return ToQ(AboutVersionText()); }

  bool upper_;
  QString text_;
};

// F1 while the tool menu is open shows the page of the menu.
class MenuHelp : public QObject {
 public:
  // The menu is the parent, so the filter lives exactly as long as the menu it watches.
  MenuHelp(QMenu* menu, MainWindow* window) : QObject(menu), window_(window) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // Returning true consumes F1 before the menu handles it. Other keys and events return false
    // and go on to the menu as usual.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
      window_->ShowHelp(kToolMenuHelpContext);
      return true;
    }
    return false;
  }

 private:
  MainWindow* window_;
};

// The menu owns the new action. The object name is read as Latin-1, so it has to stay plain ASCII,
// while the caption may be any Unicode text.
QAction* NewAction(QMenu* menu, const char* name, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

}  // namespace

// BuildPreview must have run before this, because the tool menu takes in previewAction_, and
// inputList_ must exist because the list's shortcuts are attached to it.
void MainWindow::BuildMenus() {
  toolMenu_ = new QMenu(this);
  toolMenu_->setObjectName(QStringLiteral("ToolMenu"));
  toolMenu_->setAccessibleName(QStringLiteral("メニュー"));
  toolMenu_->installEventFilter(new MenuHelp(toolMenu_, this));
  connect(NewAction(toolMenu_, "LoadIniItem", QStringLiteral("設定ファイルを読み込む(&L)...")), &QAction::triggered,
          this, [this] { Run([this] { LoadIniItemClick(); }); });
  saveIniItem_ = NewAction(toolMenu_, "SaveIniItem", QStringLiteral("設定ファイルを上書き保存(&S)"));
  connect(saveIniItem_, &QAction::triggered, this, [this] { Run([this] { model_.SaveIniActionExecute(); }); });
  connect(NewAction(toolMenu_, "SaveAsIniItem", QStringLiteral("設定に名前を付けて保存(&A)...")), &QAction::triggered,
          this, [this] { Run([this] { SaveAsIniItemClick(); }); });
  historyMenu_ = toolMenu_->addMenu(QStringLiteral("最近開いた設定ファイル"));
  historyMenu_->setObjectName(QStringLiteral("FileHistMenu"));
  historyMenu_->menuAction()->setObjectName(QStringLiteral("FileHistItem"));
  // One action is made for each history slot, once, and starts hidden. RefreshHistoryMenu later
  // changes just text, visibility and the enabled state, so the connections made here stay valid.
  // The index is captured by value, so slot 2 reports 2 however the loop went on.
  for (int i = 0; i < int(historyItems_.size()); ++i) {
    QAction* item = historyMenu_->addAction(QString());
    item->setObjectName(QStringLiteral("FileHist%1").arg(i));
    item->setVisible(false);
    connect(item, &QAction::triggered, this, [this, i] { Run([this, i] { model_.FileHistItemClick(i); }); });
    historyItems_[size_t(i)] = item;
  }
  // The refresh hangs on the tool menu, not on the history submenu, because it also enables or
  // disables the entry that opens the submenu. That must be settled before the user can reach it.
  connect(toolMenu_, &QMenu::aboutToShow, this, [this] { RefreshHistoryMenu(); });
  toolMenu_->addSeparator();
  connect(NewAction(toolMenu_, "DefaultIniItem", QStringLiteral("設定をデフォルトに戻す(&R)")), &QAction::triggered, this,
          [this] { Run([this] { DefaultIniItemClick(); }); });
  toolMenu_->addSeparator();
  // This is the action that also carries the window's shortcut, so the menu entry and the shortcut
  // share one check state and one handler.
  toolMenu_->addAction(previewAction_);
  toolMenu_->addSeparator();
  connect(NewAction(toolMenu_, "HelpItem", QStringLiteral("ヘルプ(&H)")), &QAction::triggered, this,
          [this] { ShowHelp(0); });
  QMenu* about = toolMenu_->addMenu(QStringLiteral("バージョン情報(&V)"));
  about->setObjectName(QStringLiteral("AboutMenu"));
  about->menuAction()->setObjectName(QStringLiteral("AboutItem"));
  BuildAboutEntries(about);

  macroMenu_ = new QMenu(this);
  macroMenu_->setObjectName(QStringLiteral("PopupMenu1"));
  macroMenu_->setAccessibleName(QStringLiteral("書式文字列"));
  for (TextView entry : kMacroEntries) {
    // An empty entry in the table stands for a separator and gets no action.
    if (entry.empty()) {
      macroMenu_->addSeparator();
      continue;
    }
    const QString macro = ToQ(MacroOfEntry(entry));
    QAction* action = macroMenu_->addAction(ToQ(entry));
    // The object name drops the macro's first character: a macro "abc" would give "PopRefbc". The
    // full macro, not the menu caption, is what the click inserts.
    action->setObjectName(QStringLiteral("PopRef") + macro.mid(1));
    connect(action, &QAction::triggered, this, [this, macro] { Run([this, &macro] { PopRefItemClick(macro); }); });
  }

  listMenu_ = new QMenu(this);
  listMenu_->setObjectName(QStringLiteral("PopupMenu2"));
  listMenu_->setAccessibleName(QStringLiteral("入力HTML文書"));
  copyListAction_ = NewAction(listMenu_, "CopyListAction", QStringLiteral("コピー(&C)"));
  copyListAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  selectAllAction_ = NewAction(listMenu_, "SelectAllAction", QStringLiteral("すべてを選択(&A)"));
  selectAllAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  listMenu_->addSeparator();
  saveListAction_ = NewAction(listMenu_, "SaveListAction", QStringLiteral("一覧に名前を付けて保存(&S)..."));
  QAction* loadList = NewAction(listMenu_, "LoadListAction", QStringLiteral("一覧をファイルから読み込む(&L)..."));
  // The shortcuts work while the list has the focus.
  for (QAction* action : {copyListAction_, selectAllAction_}) {
    // The widget context, together with adding the action to the list itself, keeps Ctrl+C and
    // Ctrl+A from being taken away from the text fields elsewhere in the window.
    action->setShortcutContext(Qt::WidgetShortcut);
    inputList_->addAction(action);
  }
  connect(copyListAction_, &QAction::triggered, this, [this] {
    Run([this] {
      // The copy is carried out by the model, so the selection made in the widget has to be
      // brought over first.
      PullInputListSelection();
      model_.CopyListActionExecute();
    });
  });
  connect(selectAllAction_, &QAction::triggered, this, [this] { Run([this] { model_.SelectAllActionExecute(); }); });
  connect(saveListAction_, &QAction::triggered, this, [this] { Run([this] { SaveListActionExecute(); }); });
  connect(loadList, &QAction::triggered, this, [this] { Run([this] { LoadListActionExecute(); }); });
}

void MainWindow::BuildAboutEntries(QMenu* about) {
  // The upper half must be added first, since the two icon halves meet only when the entries stand
  // directly one above the other in this order.
  for (bool upper : {true, false}) {
    auto* entry = new QWidgetAction(about);
    // The action takes ownership of its default widget, so the banner is deleted along with the
    // entry.
    entry->setDefaultWidget(new AboutBanner(upper, upper ? ToQ(kApplicationTitle) : ToQ(AboutVersionText()), about));
    entry->setObjectName(upper ? QStringLiteral("AbautInf1Action") : QStringLiteral("AboutInf2Action"));
    about->addAction(entry);
  }
  QAction* web = NewAction(about, "GoWebItem", QStringLiteral("Webサイトへ(&W)"));
  connect(web, &QAction::triggered, this, [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kHomePageUrl))); });
}

void MainWindow::RefreshHistoryMenu() {
  // The captions are read by slot number, so there must be at least as many of them as there are
  // history items.
  const auto captions = model_.History.MenuCaptions(ProgramDir());
  for (int i = 0; i < int(historyItems_.size()); ++i) {
    const QString caption = ToQ(captions[size_t(i)]);
    historyItems_[size_t(i)]->setText(caption);
    // An empty caption hides its slot. A slot that was hidden before comes back as soon as it has
    // a caption again.
    historyItems_[size_t(i)]->setVisible(!caption.isEmpty());
  }
  historyMenu_->menuAction()->setEnabled(model_.History.MenuEnabled());
}

void MainWindow::LoadIniItemClick() {
  const FileDialogRequest request{
      .title = QStringLiteral("設定ファイルを開く"),
      .filter = QStringLiteral("設定ファイル (*.ini)|*.INI"),
      .defaultSuffix = {},
      .fileName = QStringLiteral("*.ini"),
      .folder = ToQ(model_.LastIniDir),
  };
  const QStringList chosen = ChooseOpenFiles(this, request);
  // A cancelled dialog gives an empty list and leaves the settings untouched. Of several names,
  // the first is the one loaded.
  if (!chosen.isEmpty()) model_.LoadIniItemClick(FromQ(chosen.front()));
}

void MainWindow::SaveAsIniItemClick() {
  // Unlike the request for loading, this one names a default suffix, since the user may type a new
  // file name here.
  const FileDialogRequest request{
      .title = QStringLiteral("設定ファイルに名前を付けて保存"),
      .filter = QStringLiteral("設定ファイル (*.ini)|*.INI"),
      .defaultSuffix = QStringLiteral("INI"),
      .fileName = QStringLiteral("*.ini"),
      .folder = ToQ(model_.LastIniDir),
  };
  const QString chosen = ChooseSaveFile(this, request);
  // An empty name means that the dialog was cancelled, and nothing is written.
  if (!chosen.isEmpty()) model_.SaveAsIniItemClick(FromQ(chosen));
}

void MainWindow::DefaultIniItemClick() { model_.DefaultIniItemClick(); }

}  // namespace quillet::gui
