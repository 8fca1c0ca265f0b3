// The tab "入出力": the input list with its buttons, menu, keys and drops; the output place;
// the after-conversion actions; the start buttons.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/gui/app_icon.h"
#include "app/gui/dialogs.h"
#include "app/gui/input_list_widget.h"
#include "app/gui/main_window.h"
#include "app/gui/qt_platform.h"
#include "app/gui/widget_factory.h"
#include "util/path.h"

namespace quillet::gui {
namespace {

// Builds the page where documents are collected, the destination is chosen and the conversion is
// started, and answers its buttons, drops and keys. User actions run inside Run and end in the
// model; those that work on the list call PullInputListSelection first, so that the model acts on
// the rows now selected. The dialog methods convert between Qt strings and the model's text at
// their edges. The builder also fills the members for the input group, list buttons and start
// buttons, which the layout code moves and resizes, so it has to run before any layout is applied.
StringList TextsOf(const QStringList& list) {
  StringList texts;
  for (const QString& item : list) texts.push_back(FromQ(item));
  return texts;
}

}  // namespace

// Creates the widgets first, then binds them to the model, then connects the signals. The page has
// no parent yet, so the caller takes it over.
QWidget* MainWindow::BuildInputOutputTab() {
  auto* tab = new QWidget;
  auto* column = new QVBoxLayout(tab);
  column->setContentsMargins(4, 4, 4, 4);

  // The input group: the list and its buttons. In compact mode it moves onto the window.
  inputTabTop_ = new QWidget(tab);
  // This wrapper stays in the page when ApplyLayout moves the input group to the window in compact
  // mode. On the way back the group is inserted at index 0 with stretch 1, matching how it is
  // added here; change both places together.
  auto* top = new QVBoxLayout(inputTabTop_);
  top->setContentsMargins(0, 0, 0, 0);
  inputGroup_ = NewGroup(inputTabTop_, "GrpBox1_1", QStringLiteral("入力HTML文書(&I)"));
  // The buttons are placed from the group's left edge, so their row spans the whole group.
  auto* groupColumn = new QVBoxLayout(inputGroup_);
  groupColumn->setContentsMargins(0, 4, 0, 4);
  groupColumn->setSpacing(4);
  inputList_ = new InputListWidget(inputGroup_);
  inputList_->setObjectName(QStringLiteral("HtmFileList"));
  inputList_->setAccessibleName(QStringLiteral("入力HTML文書"));
  auto* listRow = new QHBoxLayout;
  // The group's own side margins are zero for the sake of the button row, so the list brings its 4
  // pixel margins itself.
  listRow->setContentsMargins(4, 0, 4, 0);
  listRow->addWidget(inputList_);
  groupColumn->addLayout(listRow, 1);
  listButtonRow_ = new QWidget(inputGroup_);
  listButtonRow_->setObjectName(QStringLiteral("ListButtons"));
  // The position in this array is the button's identity. The model controls and click handlers
  // below, and the tables in PlaceListButtons, use the same order: index 3 is DelBtn in each. A
  // new or moved button must change in all of them.
  const char* names[] = {"AddBtn", "InputBtn", "PasteBtn", "DelBtn", "ClrBtn", "SortBtn", "UpItemBtn", "DowItemBtn"};
  // The captions stay empty here because PlaceListButtons sets them, with different texts and
  // widths for each display mode.
  for (int i = 0; i < 8; ++i) listButtons_[size_t(i)] = NewButton(listButtonRow_, names[i], QString());
  // The row has no layout, since its buttons are placed by hand, and so has no natural height of
  // its own. It borrows that of the first button, and PlaceListButtons gives this height to each
  // button.
  listButtonRow_->setFixedHeight(listButtons_[0]->sizeHint().height());
  // The filter reports the row's resizes to the window, which then places the buttons again.
  // Without it they would keep their old places when the row changes width.
  listButtonRow_->installEventFilter(this);
  groupColumn->addWidget(listButtonRow_);
  top->addWidget(inputGroup_, 1);
  column->addWidget(inputTabTop_, 1);

  auto* arrow = new QLabel(tab);
  arrow->setObjectName(QStringLiteral("ArrowImage"));
  arrow->setPixmap(style()->standardIcon(QStyle::SP_ArrowDown).pixmap(16, 16));
  arrow->setAlignment(Qt::AlignCenter);
  arrow->setAccessibleName(QStringLiteral("矢印"));
  column->addWidget(arrow);

  auto* bottom = new QHBoxLayout;
  column->addLayout(bottom);

  auto* output = NewGroup(tab, "GrpBox1_2", QStringLiteral("テキスト出力先(&O)"));
  auto* outputGrid = new QGridLayout(output);
  auto* clip = NewRadio(output, "ClipRadioBtn", QStringLiteral("クリップボード"));
  auto* same = NewRadio(output, "SamDirRadioBtn", QStringLiteral("元と同じ"));
  auto* chosen = NewRadio(output, "SetDirRadioBtn", QStringLiteral("場所指定(&L)"));
  auto* radios = new QHBoxLayout;
  radios->addWidget(clip);
  radios->addWidget(same);
  radios->addWidget(chosen);
  radios->addStretch();
  outputGrid->addLayout(radios, 0, 0, 1, 4);
  auto* dstDir = NewEdit(output, "DstDirEdit", QStringLiteral("出力場所"));
  auto* refDst = NewButton(output, "RefDstBtn", QStringLiteral("..."));
  refDst->setAccessibleName(QStringLiteral("出力場所の指定"));
  // The width is measured from four dots, one more than the caption has, plus 12 pixels for the
  // button's edges.
  refDst->setFixedWidth(refDst->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
  outputGrid->addWidget(dstDir, 1, 0, 1, 3);
  outputGrid->addWidget(refDst, 1, 3);
  auto* join = NewCheck(output, "JoinCheck", QStringLiteral("一つに連結(&C)"));
  outputGrid->addWidget(join, 2, 0, 1, 4);
  auto* fileName = NewEdit(output, "FilNamEdit");
  auto* fileExt = NewEdit(output, "FilExtEdit", QStringLiteral("拡張子"));
  fileExt->setToolTip(QStringLiteral("拡張子"));
  fileExt->setMaximumWidth(fileExt->fontMetrics().horizontalAdvance(QStringLiteral("xxxxxx")) + 12);
  outputGrid->addWidget(NewLabel(output, QStringLiteral("ファイル名(&F)"), fileName), 3, 0);
  outputGrid->addWidget(fileName, 3, 1);
  outputGrid->addWidget(NewLabel(output, QStringLiteral("."), fileExt), 3, 2, Qt::AlignRight);
  outputGrid->addWidget(fileExt, 3, 3);
  outputGrid->setColumnStretch(1, 1);
  bottom->addWidget(output, 3);

  auto* right = new QVBoxLayout;
  auto* after = NewGroup(tab, "GrpBox1_3", QStringLiteral("変換後(&E)"));
  auto* afterGrid = new QGridLayout(after);
  auto* kill = NewCheck(after, "KillCheck", QStringLiteral("元ファイルを削除(&K)"));
  auto* openApp = NewCheck(after, "OpenAppCheck", QStringLiteral("アプリで開く"));
  auto* appName = NewEdit(after, "AppNameEdit", QStringLiteral("アプリケーション"));
  auto* refApp = NewButton(after, "RefAppBtn", QStringLiteral("..."));
  refApp->setAccessibleName(QStringLiteral("アプリケーションの選択"));
  // Both browse buttons get the same width. This works before the page is shown because
  // setFixedWidth has already resized refDst, so it must stay after that call.
  refApp->setFixedWidth(refDst->width());
  afterGrid->addWidget(kill, 0, 0, 1, 2);
  afterGrid->addWidget(openApp, 1, 0, 1, 2);
  afterGrid->addWidget(appName, 2, 0);
  afterGrid->addWidget(refApp, 2, 1);
  right->addWidget(after);
  convBtn_ = NewButton(tab, "ConvBtn", QStringLiteral("変換開始(&S)"));
  convBtn_->setIcon(StartIcon());
  convBtn_->setIconSize(QSize(24, 24));
  // The hint is read after the icon is set, so that a 24 pixel icon counts towards the height
  // before the extra 12 pixels are added.
  convBtn_->setMinimumHeight(convBtn_->sizeHint().height() + 12);
  right->addWidget(convBtn_);
  bottom->addLayout(right, 2);

  // The start button of compact mode joins no layout. ApplyLayout shows it in that mode and sets
  // its geometry by hand.
  convBtnC_ = NewButton(tab, "ConvBtnC", QStringLiteral("開始"));

  // Model and widgets.
  binder_.Radio(model_.ClipRadioBtn, clip, [this] { model_.DestRadioBtnClick(0); });
  // The three destinations share one model handler, which tells them apart by number: 0 for the
  // clipboard, 1 for the source's folder, 2 for a chosen folder.
  binder_.Radio(model_.SamDirRadioBtn, same, [this] { model_.DestRadioBtnClick(1); });
  binder_.Radio(model_.SetDirRadioBtn, chosen, [this] { model_.DestRadioBtnClick(2); });
  binder_.Edit(model_.DstDirEdit, dstDir, [this] { model_.DstDirEditChange(); });
  binder_.State(model_.RefDstBtn, refDst);
  binder_.Check(model_.JoinCheck, join, [this] { model_.JoinCheckClick(); });
  binder_.Edit(model_.FilNamEdit, fileName, [this] { model_.FilNamEditChange(); });
  binder_.Edit(model_.FilExtEdit, fileExt, [this] { model_.FilExtEditChange(); });
  binder_.Check(model_.KillCheck, kill);
  binder_.Check(model_.OpenAppCheck, openApp);
  binder_.Edit(model_.AppNameEdit, appName);
  binder_.State(model_.RefAppBtn, refApp);
  binder_.State(model_.ConvertAction, convBtn_);
  binder_.State(model_.ConvertAction2, convBtnC_);
  Control* buttonStates[] = {&model_.AddBtn, &model_.InputBtn, &model_.PasteBtn, &model_.DelBtn,
                             &model_.ClrBtn, &model_.SortBtn,  &model_.UpItemBtn, &model_.DowItemBtn};
  for (int i = 0; i < 8; ++i) binder_.State(*buttonStates[i], listButtons_[size_t(i)]);

  connect(refDst, &QPushButton::clicked, this, [this] { Run([this] { RefDstBtnClick(); }); });
  connect(refApp, &QPushButton::clicked, this, [this] { Run([this] { RefAppBtnClick(); }); });
  connect(convBtn_, &QPushButton::clicked, this, [this] { Run([this] { ConvertActionExecute(); }); });
  connect(convBtnC_, &QPushButton::clicked, this, [this] { Run([this] { ConvertActionExecute(); }); });
  // The first two entries go through the window because they must ask the user something first;
  // the other six call the model directly.
  const std::function<void()> listHandlers[] = {
      [this] { AddBtnClick(); },           [this] { InputBtnClick(); },          [this] { model_.PasteBtnClick(); },
      [this] { model_.DelBtnClick(); },    [this] { model_.ClrBtnClick(); },     [this] { model_.SortBtnClick(); },
      [this] { model_.UpItemBtnClick(); }, [this] { model_.DowItemBtnClick(); },
  };
  for (int i = 0; i < 8; ++i) {
    // The handler is copied into the lambda because the array is a local that is gone by the time
    // a button is clicked.
    connect(listButtons_[size_t(i)], &QPushButton::clicked, this, [this, handler = listHandlers[i]] {
      Run([this, &handler] {
        PullInputListSelection();
        handler();
      });
    });
  }

  connect(inputList_, &QListWidget::itemSelectionChanged, this, [this] {
    Run([this] {
      PullInputListSelection();
      model_.HtmFileListClick();
    });
  });
  connect(inputList_, &InputListWidget::internalDrop, this, [this](int target) {
    Run([this, target] {
      PullInputListSelection();
      model_.HtmFileListDragDrop(target);
    });
  });
  connect(inputList_, &InputListWidget::externalDrop, this,
          [this](const DroppedItems& items) { Run([this, &items] { OnExternalDrop(items); }); });
  connect(inputList_, &InputListWidget::keyNamed, this,
          [this](const QString& name) { Run([this, &name] { OnListKey(name); }); });
  inputList_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position arrives in the viewport's coordinates, as for any Qt scroll area, so the viewport
  // does the mapping. The menu member is read at the moment of the request, not while the page is
  // built.
  connect(inputList_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { listMenu_->popup(inputList_->viewport()->mapToGlobal(at)); });
  return tab;
}

void MainWindow::OnExternalDrop(const DroppedItems& items) {
  PullInputListSelection();
  QtPlatform::PaintOnly();
  model_.DropItems(items.entries, items.kind);
  // The window comes to the front after a drop, as the file manager leaves it behind.
  activateWindow();
}

// The key travels as a name, not as a Qt key code, so the model decides what it means without
// knowing Qt.
void MainWindow::OnListKey(const QString& name) {
  PullInputListSelection();
  model_.HtmFileListKeyDown(FromQ(name));
}

// The pattern accepts names with HTM somewhere after a dot, so PAGE.XHTML fits as well as
// PAGE.HTM. Several files may be chosen, and the resulting list goes to the model as it is,
// without a test for an empty one.
void MainWindow::AddBtnClick() {
  const FileDialogRequest request{
      .title = QStringLiteral("HTML文書の選択"),
      .filter = QStringLiteral("HTML文書 (*.*htm*)|*.*HTM*"),
      .defaultSuffix = QStringLiteral("HTML"),
      .fileName = QStringLiteral("*.*HTM*"),
      .folder = ToQ(model_.LastDir),
      .multiple = true,
  };
  model_.AddFiles(TextsOf(ChooseOpenFiles(this, request)));
}

// The typed text is passed on unchanged, even when empty; telling a file name from a URL is left
// to the model.
void MainWindow::InputBtnClick() {
  model_.InputBtnClick(FromQ(AskText(this, QStringLiteral("入力"), QStringLiteral("ファイル名やURLを入力してください"))));
}

void MainWindow::RefDstBtnClick() {
  const Text current = model_.DstDirEdit.text;
  // The dialog starts in the current destination if that is a directory, and otherwise gets no
  // starting folder, so a half-typed path does no harm.
  const QString folder = ChooseFolder(this, QStringLiteral("フォルダーの参照"), IsDirectory(current) ? ToQ(current) : QString());
  if (folder.isEmpty()) return;
  model_.DstDirEdit.text = FromQ(folder);
  // The text was set in the model rather than typed into the edit, so the change handler is called
  // by hand.
  model_.DstDirEditChange();
}

void MainWindow::RefAppBtnClick() {
  // Programs on this system have no extension of their own.
  const FileDialogRequest request{
      .title = QStringLiteral("アプリケーションの選択"),
      .filter = QStringLiteral("アプリケーション (*)|*"),
      .defaultSuffix = {},
      .fileName = {},
      .folder = {},  // no initial folder
  };
  const QStringList chosen = ChooseOpenFiles(this, request);
  // An empty list leaves the present application as it was. AppNameEdit is bound without a change
  // handler, so setting its text is enough.
  if (!chosen.isEmpty()) model_.AppNameEdit.text = FromQ(chosen.front());
}

// List files have a remembered folder of their own, LastTxtDir, apart from the LastDir used for
// documents. An empty path ends the action without saving.
void MainWindow::SaveListActionExecute() {
  const FileDialogRequest request{
      .title = QStringLiteral("一覧の内容に名前を付けて保存"),
      .filter = QStringLiteral("一覧ファイル (*.txt)|*.TXT"),
      .defaultSuffix = QStringLiteral("TXT"),
      .fileName = QStringLiteral("*.txt"),
      .folder = ToQ(model_.LastTxtDir),
  };
  const QString path = ChooseSaveFile(this, request);
  if (!path.isEmpty()) model_.SaveList(FromQ(path));
}

void MainWindow::LoadListActionExecute() {
  const FileDialogRequest request{
      .title = QStringLiteral("一覧ファイルを読み込む"),
      .filter = QStringLiteral("一覧ファイル (*.txt)|*.TXT"),
      .defaultSuffix = {},
      .fileName = QStringLiteral("*.txt"),
      .folder = ToQ(model_.LastTxtDir),
  };
  const QStringList chosen = ChooseOpenFiles(this, request);
  // The request doesn't ask for multiple files, so the first entry is the chosen one, and an empty
  // answer leaves the list untouched.
  if (!chosen.isEmpty()) model_.LoadList(FromQ(chosen.front()));
}

}  // namespace quillet::gui
