// The tabs "置換の設定", "ヘッダ/フッタ" and "その他の設定".
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/gui/dialogs.h"
#include "app/gui/main_window.h"
#include "app/gui/number_box_widget.h"
#include "app/gui/qt_platform.h"
#include "app/gui/rule_list_widget.h"
#include "app/gui/widget_factory.h"
#include "app/window/number_box.h"
#include "util/path.h"

namespace quillet::gui {
namespace {

// Lines are not wrapped, so a line on the screen is a line of the text. The name is read as
// Latin-1 and has to stay ASCII, while the accessible name may be Japanese.
QPlainTextEdit* NewMemo(QWidget* parent, const char* name, const QString& accessibleName) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(QString::fromLatin1(name));
  memo->setAccessibleName(accessibleName);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves on to the next control instead of putting a tab character into the text, so the memo
  // does not trap keyboard users.
  memo->setTabChangesFocus(true);
  return memo;
}

}  // namespace

// The tab is created without a parent, so the caller has to place it in one. The widgets are made
// and laid out first, then bound to the model's controls, and last connected to their handlers.
QWidget* MainWindow::BuildReplacementTab() {
  auto* tab = new QWidget;
  auto* column = new QVBoxLayout(tab);
  ruleList_ = new RuleListWidget(tab);
  ruleList_->setObjectName(QStringLiteral("RepCheckListBox"));
  ruleList_->setAccessibleName(QStringLiteral("置換ルール"));
  // The list alone has a stretch factor in this column, so it takes the extra height when the
  // window grows.
  column->addWidget(ruleList_, 1);

  auto* grid = new QGridLayout;
  auto* from = NewEdit(tab, "FromStrEdit");
  auto* to = NewEdit(tab, "ToStrEdit");
  grid->addWidget(NewLabel(tab, QStringLiteral("検索文字列 (/ ～ / で囲むと正規表現)"), from), 0, 0);
  grid->addWidget(from, 1, 0);
  grid->addWidget(NewLabel(tab, QStringLiteral("置換文字列"), to), 2, 0);
  grid->addWidget(to, 3, 0);
  column->addLayout(grid);

  auto* buttons = new QHBoxLayout;
  auto* add = NewButton(tab, "AddItemBtn", QStringLiteral("追加"));
  auto* change = NewButton(tab, "ChgItemBtn", QStringLiteral("変更"));
  auto* remove = NewButton(tab, "DelItemBtn", QStringLiteral("削除"));
  auto* up = NewButton(tab, "UpRepBtn", QStringLiteral("↑"));
  auto* down = NewButton(tab, "DownRepBtn", QStringLiteral("↓"));
  // The captions are bare arrows, so a spoken name is given for screen readers.
  up->setAccessibleName(QStringLiteral("上へ"));
  down->setAccessibleName(QStringLiteral("下へ"));
  for (QPushButton* button : {add, change, remove}) buttons->addWidget(button);
  buttons->addSpacing(16);
  buttons->addWidget(up);
  buttons->addWidget(down);
  buttons->addStretch();
  column->addLayout(buttons);

  binder_.Edit(model_.FromStrEdit, from);
  binder_.Edit(model_.ToStrEdit, to);
  // Binding the state ties a button to the model's action, but does not run it. The clicks are
  // connected separately below, so a new button needs both.
  binder_.State(model_.AddRepAction, add);
  binder_.State(model_.ChgRepAction, change);
  binder_.State(model_.DelRepAction, remove);
  binder_.State(model_.UpRepAction, up);
  binder_.State(model_.DownRepAction, down);
  connect(add, &QPushButton::clicked, this, [this] { Run([this] { model_.AddRepActionExecute(); }); });
  connect(change, &QPushButton::clicked, this, [this] { Run([this] { model_.ChgRepActionExecute(); }); });
  connect(remove, &QPushButton::clicked, this, [this] { Run([this] { model_.DelRepActionExecute(); }); });
  connect(up, &QPushButton::clicked, this, [this] { Run([this] { model_.UpRepActionExecute(); }); });
  connect(down, &QPushButton::clicked, this, [this] { Run([this] { model_.DownRepActionExecute(); }); });
  connect(ruleList_, &QListWidget::currentRowChanged, this, [this](int row) {
    Run([this, row] {
      // The row is stored first because the model's click handler takes no argument and has to
      // find the selection in itemIndex. Qt reports -1 when no row is current, and that value is
      // passed on unchanged.
      model_.RepCheckListBox.itemIndex = row;
      model_.RepCheckListBoxClick();
    });
  });
  // Qt sends this signal for any change to an item's data, not just for its check mark. The
  // handler therefore copies the present check state each time, which does no harm when it is the
  // same.
  connect(ruleList_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    Run([this, item] {
      const int row = ruleList_->row(item);
      // The widget and the model can differ in length for a moment, and row() gives -1 for an item
      // that is not in the list. With three rows in the widget and two in the model, a change in
      // row 2 is ignored instead of writing past the end of checked.
      if (row >= 0 && row < model_.RepCheckListBox.Count())
        model_.RepCheckListBox.checked[size_t(row)] = item->checkState() == Qt::Checked;
    });
  });
  return tab;
}

QWidget* MainWindow::BuildHeaderFooterTab() {
  auto* tab = new QWidget;
  auto* column = new QVBoxLayout(tab);
  // The header and footer parts differ just in these values, so one loop builds both. The last two
  // fields point at members of the window, which the loop fills with the widgets it creates.
  struct Part {
    const char *group, *check, *memo, *button;
    QString title, name;
    CheckControl* checkControl;
    MemoControl* memoControl;
    QPlainTextEdit** memoWidget;
    QWidget** partWidget;
  };
  // The order matters: the index becomes the tag that RefMacBtnClick stores as MacroTarget, with 0
  // for the header and 1 for the footer.
  const Part parts[] = {
      {"GrpHead", "InsHdCheck", "HeadMemo", "RefMac1Btn", QStringLiteral("ヘッダ(&H)"), QStringLiteral("ヘッダ"),
       &model_.InsHdCheck, &model_.HeadMemo, &headMemo_, &headerPart_},
      {"GrpFoot", "InsFtCheck", "FootMemo", "RefMac2Btn", QStringLiteral("フッタ(&F)"), QStringLiteral("フッタ"),
       &model_.InsFtCheck, &model_.FootMemo, &footMemo_, &footerPart_},
  };
  for (int tag = 0; tag < 2; ++tag) {
    const Part& part = parts[tag];
    auto* group = NewGroup(tab, part.group, part.title);
    auto* inner = new QVBoxLayout(group);
    auto* top = new QHBoxLayout;
    auto* check = NewCheck(group, part.check, QStringLiteral("挿入する"));
    auto* macros = NewButton(group, part.button, QStringLiteral("書式文字列を参照..."));
    top->addWidget(check);
    top->addStretch();
    top->addWidget(macros);
    inner->addLayout(top);
    QPlainTextEdit* memo = NewMemo(group, part.memo, part.name);
    inner->addWidget(memo, 1);
    // The header part takes half of the tab's height.
    column->addWidget(group, 1);
    *part.memoWidget = memo;
    *part.partWidget = group;
    binder_.Check(*part.checkControl, check);
    binder_.Memo(*part.memoControl, memo);
    // The tag is captured by value. The table of parts is local and gone by the time a button is
    // clicked, so a handler must not hold a reference to it.
    connect(macros, &QPushButton::clicked, this, [this, tag] { RefMacBtnClick(tag); });
  }
  return tab;
}

QWidget* MainWindow::BuildOtherSettingsTab() {
  auto* tab = new QWidget;
  auto* column = new QVBoxLayout(tab);
  column->setSpacing(6);
  auto* dropSub = NewCheck(tab, "DropSubCheck", QStringLiteral("ディレクトリのドロップ時に階層下も検索"));
  auto* natural = NewCheck(tab, "NaturalCheck", QStringLiteral("自然順でソートする"));
  auto* titleName = NewCheck(tab, "Tit2NamCheck", QStringLiteral("タイトルから出力ファイル名をつくる"));
  // One widget holds both the edit field and its up-down buttons under separate object names.
  // Label and bindings reach them through Edit() and UpDown().
  auto* titleLimit = new NumberBoxWidget(QStringLiteral("TitLmtEdit"), QStringLiteral("TitLmtUpDown"), tab);
  auto* exChars = NewCheck(tab, "TitCvExChCheck", QStringLiteral(".\\/:*?\"<>| →全角"));
  auto* spaces = NewCheck(tab, "TitCvSpcCheck", QStringLiteral("空白 → _"));
  auto* serial = NewCheck(tab, "AddNoCheck", QStringLiteral("出力ファイル名が重複するとき連番を付加"));
  auto* codePage = new QComboBox(tab);
  codePage->setObjectName(QStringLiteral("CodePageComboBox"));
  auto* sureKill = NewCheck(tab, "SureKillCheck", QStringLiteral("削除の際に確認する"));
  auto* trash = NewCheck(tab, "UseTrashCheck", QStringLiteral("削除にごみ箱を使う"));
  auto* endSound = NewEdit(tab, "EndSoundEdit");
  auto* refSound = NewButton(tab, "RefSndBtn", QStringLiteral("..."));
  refSound->setAccessibleName(QStringLiteral("終了音の指定"));
  auto* playSound = NewButton(tab, "PlySndBtn", QStringLiteral("▶"));
  playSound->setAccessibleName(QStringLiteral("再生"));
  // Both buttons get a fixed width of four dots in their own font plus 14, so they stay narrow
  // beside the sound path and still follow the font size.
  for (QPushButton* small : {refSound, playSound})
    small->setFixedWidth(small->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 14);
  auto* topMost = NewCheck(tab, "TopMostCheck", QStringLiteral("常に手前に表示"));
  auto* anchor = new QComboBox(tab);
  anchor->setObjectName(QStringLiteral("CmpPosCombo"));

  column->addWidget(dropSub);
  column->addWidget(natural);
  auto* titleGroup = new QGridLayout;
  titleGroup->setContentsMargins(0, 0, 0, 0);
  titleGroup->addWidget(titleName, 0, 0, 1, 3);
  // The empty first column indents the limit and the two conversion checks by at least 20 under
  // the title check, which spans all three columns.
  titleGroup->setColumnMinimumWidth(0, 20);
  titleGroup->addWidget(NewLabel(tab, QStringLiteral("字数制限"), titleLimit->Edit()), 1, 1);
  titleGroup->addWidget(titleLimit, 1, 2, Qt::AlignLeft);
  titleGroup->addWidget(exChars, 2, 1, 1, 2);
  titleGroup->addWidget(spaces, 3, 1, 1, 2);
  // The last column takes the spare width, so the labels stay next to their fields.
  titleGroup->setColumnStretch(2, 1);
  column->addLayout(titleGroup);
  column->addWidget(serial);
  auto* codeRow = new QHBoxLayout;
  codeRow->addWidget(NewLabel(tab, QStringLiteral("出力コード"), codePage));
  codeRow->addWidget(codePage);
  codeRow->addStretch();
  column->addLayout(codeRow);
  column->addWidget(sureKill);
  column->addWidget(trash);
  auto* soundRow = new QHBoxLayout;
  soundRow->addWidget(NewLabel(tab, QStringLiteral("終了音"), endSound));
  soundRow->addWidget(endSound, 1);
  soundRow->addWidget(refSound);
  soundRow->addWidget(playSound);
  column->addLayout(soundRow);
  column->addWidget(topMost);
  auto* anchorRow = new QHBoxLayout;
  anchorRow->addWidget(NewLabel(tab, QStringLiteral("表示切り替えの基点"), anchor));
  anchorRow->addWidget(anchor);
  anchorRow->addStretch();
  column->addLayout(anchorRow);
  column->addStretch();

  binder_.Check(model_.DropSubCheck, dropSub);
  // NaturalOrder is a value of its own in the model, so the callback copies the check into it
  // whenever the check changes.
  binder_.Check(model_.NaturalCheck, natural, [this] { model_.NaturalOrder = model_.NaturalCheck.checked; });
  binder_.Check(model_.Tit2NamCheck, titleName, [this] { model_.Tit2NamCheckClick(); });
  binder_.Edit(model_.TitLmtEdit, titleLimit->Edit(), [this] { model_.TitLmtEditChange(); });
  binder_.State(model_.TitLmtUpDown, titleLimit->UpDown());
  // The widget reports just the step. The new value is worked out on the model's text and up-down
  // controls, not in the widget.
  connect(titleLimit, &NumberBoxWidget::stepped, this,
          [this](int delta) { Run([this, delta] { StepNumberBox(model_.TitLmtEdit, model_.TitLmtUpDown, delta); }); });
  // NumberEditExit gets both the model's control and the edit widget, unlike the step handler
  // above, which needs just the model.
  connect(titleLimit, &NumberBoxWidget::left, this,
          [this, titleLimit] { NumberEditExit(model_.TitLmtEdit, titleLimit->Edit()); });
  binder_.Check(model_.TitCvExChCheck, exChars);
  binder_.Check(model_.TitCvSpcCheck, spaces);
  binder_.Check(model_.AddNoCheck, serial);
  binder_.Combo(model_.CodePageComboBox, codePage);
  binder_.Check(model_.SureKillCheck, sureKill);
  binder_.Check(model_.UseTrashCheck, trash);
  binder_.Edit(model_.EndSoundEdit, endSound);
  binder_.State(model_.PlaySoundAction, playSound);
  // This callback is the window's own method, while the title check above calls the model's.
  binder_.Check(model_.TopMostCheck, topMost, [this] { TopMostCheckClick(); });
  binder_.Combo(model_.CmpPosCombo, anchor);
  connect(refSound, &QPushButton::clicked, this, [this] { Run([this] { RefSndBtnClick(); }); });
  // The path is read from the model at the moment of the click, so a path changed since the tab
  // was built is the one played.
  connect(playSound, &QPushButton::clicked, this,
          [this] { Run([this] { platform_.PlaySound(model_.EndSoundEdit.text); }); });
  return tab;
}

void MainWindow::RefSndBtnClick() {
  const FileDialogRequest request{
      .title = QStringLiteral("終了音の指定"),
      .filter = QStringLiteral("WAVファイル (*.wav)|*.WAV"),
      .defaultSuffix = QStringLiteral("WAV"),
      .fileName = QStringLiteral("*.WAV"),
      .folder = ToQ(DirName(model_.EndSoundEdit.text)),
  };
  const QStringList chosen = ChooseOpenFiles(this, request);
  // Cancelling keeps the present path and plays nothing.
  if (chosen.isEmpty()) return;
  // The new path goes into the model's control, not into the edit widget, and is then played at
  // once so that the user hears the choice.
  model_.EndSoundEdit.text = FromQ(chosen.front());
  platform_.PlaySound(model_.EndSoundEdit.text);
}

void MainWindow::RefMacBtnClick(int tag) {
  // The target has to be set before the menu opens. popup() returns at once, and the chosen entry
  // arrives later in PopRefItemClick, which knows the memo from this value alone.
  model_.MacroTarget = tag;
  macroMenu_->popup(QCursor::pos());
}

void MainWindow::PopRefItemClick(const QString& macro) {
  // A target of 1 means the footer, and any other value falls to the header. The macro goes in at
  // the cursor and replaces selected text.
  QPlainTextEdit* memo = model_.MacroTarget == 1 ? footMemo_ : headMemo_;
  // The memo's change handler copies the text into the model.
  memo->insertPlainText(macro);
  // The focus goes back to the memo, so the user can type on right after the inserted macro.
  memo->setFocus();
}

}  // namespace quillet::gui
