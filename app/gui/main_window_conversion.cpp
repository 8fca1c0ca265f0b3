// The tab "変換の設定": how each HTML construct is rendered, and the Markdown switch.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/gui/main_window.h"
#include "app/gui/number_box_widget.h"
#include "app/gui/widget_factory.h"
#include "app/window/number_box.h"

namespace quillet::gui {
namespace {

// A mark box shows six wide letters, or a longer value the Markdown preset puts there (the
// heading boxes' "######\s", the indent's four escaped blanks) whole.
const QString kMarkWidth = QStringLiteral("MMMMMM");
// The doubled backslash is C++ escaping: the measured text is eight characters long, six hash
// signs followed by a backslash and the letter s.
const QString kHeadingWidth = QStringLiteral("######\\s");
const QString kIndentWidth = QStringLiteral("\\s\\s\\s\\s");

// A short edit for marks and brackets. One made for a preset value never gets narrower than
// that value (the others give way when a row of groups is short of room).
QLineEdit* MarkEdit(QWidget* parent, const char* name, const QString& accessibleName = {},
                    const QString& presetValue = {}) {
  // The three steps depend on each other. The edit is made, FitEditWidth sizes it for the wider of
  // the two texts, and the minimum is then taken from the maximum it left. Read earlier, the
  // maximum would still be Qt's huge default and the edit would demand that width. With both
  // limits equal, a box with a preset value has one fixed width.
  QLineEdit* edit = NewEdit(parent, name, accessibleName);
  FitEditWidth(edit, {kMarkWidth, presetValue});
  if (!presetValue.isEmpty()) edit->setMinimumWidth(edit->maximumWidth());
  return edit;
}

// Gives a group its grid, with the tight margins that the groups of this tab share. Constructing
// the layout on the group installs it and lets the group own it, so call this once per group: Qt
// refuses a second layout on the same widget.
QGridLayout* GridOf(QGroupBox* group) {
  auto* grid = new QGridLayout(group);
  grid->setContentsMargins(6, 2, 6, 4);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(3);
  return grid;
}

}  // namespace

// Builds the page from top to bottom as rows of groups, then ties the widgets to the model's
// controls in one block at the end; the heading and bracket edits are tied inside their loops
// instead. The page is created without a parent, so the caller has to take ownership of what is
// returned. The widgets inside it are freed with it.
QWidget* MainWindow::BuildConversionTab() {
  auto* tab = new QWidget;
  auto* column = new QVBoxLayout(tab);
  column->setSpacing(4);

  // Lines and headings.
  auto* rowA = new QHBoxLayout;
  auto* lines = NewGroup(tab, "GrpLine", QStringLiteral("行"));
  auto* linesGrid = GridOf(lines);
  // A number box is one widget in the grid but two controls in the model. Its edit and its up-down
  // part carry separate object names and are bound separately further down.
  auto* lineWidth = new NumberBoxWidget(QStringLiteral("LnWidEdit"), QStringLiteral("LnWidUpDown"), lines);
  auto* blankLimit = new NumberBoxWidget(QStringLiteral("BlkLmtEdit"), QStringLiteral("BlkLmtUpDown"), lines);
  auto* forceCr = NewCheck(lines, "FrcCrCheck", QStringLiteral("桁数で改行"));
  auto* kinsoku = NewCheck(lines, "KinsokuCheck", QStringLiteral("禁則処理と単語単位の折り返し"));
  // This check box has an empty caption, and its text is a label of its own beside it. The two sit
  // in a small row with a closing stretch, which keeps the label next to the box. The label is
  // also passed to the binder below, so keep the pair together when changing either.
  auto* postHeading = NewCheck(lines, "PstHdrCheck", QString());
  auto* postHeadingLabel = NewCheckLabel(lines, "PstHdrLabel", QStringLiteral("見出し後を空けない"), postHeading);
  linesGrid->addWidget(NewLabel(lines, QStringLiteral("桁数"), lineWidth->Edit()), 0, 0);
  linesGrid->addWidget(lineWidth, 0, 1);
  linesGrid->addWidget(forceCr, 0, 2);
  linesGrid->addWidget(NewLabel(lines, QStringLiteral("連続空行制限"), blankLimit->Edit()), 1, 0);
  linesGrid->addWidget(blankLimit, 1, 1);
  auto* postRow = new QHBoxLayout;
  postRow->setSpacing(2);
  postRow->addWidget(postHeading);
  postRow->addWidget(postHeadingLabel);
  postRow->addStretch();
  linesGrid->addLayout(postRow, 2, 0, 1, 3);
  linesGrid->addWidget(kinsoku, 3, 0, 1, 3);
  rowA->addWidget(lines);

  auto* headings = NewGroup(tab, "GrpHeading", QStringLiteral("見出し(&H)"));
  auto* headingGrid = GridOf(headings);
  for (int i = 0; i < 6; ++i) {
    // The names run from H1Edit to H6Edit, while the model's array counts from 0. The byte array
    // is a named variable because constData points into it, and that pointer has to stay valid
    // throughout the MarkEdit call.
    const QByteArray name = "H" + QByteArray::number(i + 1) + "Edit";
    QLineEdit* edit = MarkEdit(headings, name.constData(), {}, kHeadingWidth);
    // The six headings fill two blocks of three rows, going down first, and each block takes a
    // label column and an edit column. For i = 4, which is h5, the row is 4 % 3 = 1 and the label
    // column is (4 / 3) * 2 = 2, so the edit lands in column 3.
    headingGrid->addWidget(NewLabel(headings, QStringLiteral("h%1").arg(i + 1), edit), i % 3, (i / 3) * 2);
    headingGrid->addWidget(edit, i % 3, (i / 3) * 2 + 1);
    binder_.Edit(model_.HEdit[size_t(i)], edit);
  }
  rowA->addWidget(headings);
  column->addLayout(rowA);

  // Bold, italic, underline, rule lines.
  auto* rowB = new QHBoxLayout;
  // One row of the table describes a whole bracket group: object names, title, and the two model
  // controls its edits belong to. The table lives just for this call, but the pointers lead to
  // members of model_, so what the binder is given outlasts it.
  struct Pair {
    const char *group, *bra, *ket;
    QString title;
    EditControl *braControl, *ketControl;
  };
  const Pair pairs[] = {
      {"GrpBold", "B_BraEdit", "B_KetEdit", QStringLiteral("太字(&B)"), &model_.B_BraEdit, &model_.B_KetEdit},
      {"GrpItalic", "I_BraEdit", "I_KetEdit", QStringLiteral("斜体(&I)"), &model_.I_BraEdit, &model_.I_KetEdit},
      {"GrpUnderline", "U_BraEdit", "U_KetEdit", QStringLiteral("下線(&U)"), &model_.U_BraEdit, &model_.U_KetEdit},
      {"GrpCode", "C_BraEdit", "C_KetEdit", QStringLiteral("コード"), &model_.C_BraEdit, &model_.C_KetEdit},
  };
  for (const Pair& pair : pairs) {
    auto* group = NewGroup(tab, pair.group, pair.title);
    auto* grid = GridOf(group);
    // One visible label serves both edits and is made for the opening one. The accessible names
    // tell the two apart for a screen reader, which would otherwise have nothing to say about the
    // closing edit.
    QLineEdit* bra = MarkEdit(group, pair.bra, QStringLiteral("囲み 前"));
    QLineEdit* ket = MarkEdit(group, pair.ket, QStringLiteral("囲み 後"));
    grid->addWidget(NewLabel(group, QStringLiteral("囲み"), bra), 0, 0);
    grid->addWidget(bra, 0, 1);
    grid->addWidget(ket, 0, 2);
    binder_.Edit(*pair.braControl, bra);
    binder_.Edit(*pair.ketControl, ket);
    rowB->addWidget(group);
  }
  auto* hr = NewGroup(tab, "GrpHr", QStringLiteral("HR罫線"));
  auto* hrGrid = GridOf(hr);
  QLineEdit* hrEdit = MarkEdit(hr, "HrStrEdit");
  hrGrid->addWidget(NewLabel(hr, QStringLiteral("罫線文字"), hrEdit), 0, 0);
  hrGrid->addWidget(hrEdit, 0, 1);
  rowB->addWidget(hr);
  column->addLayout(rowB);

  // Lists, tables, images.
  auto* rowC = new QHBoxLayout;
  auto* lists = NewGroup(tab, "GrpList", QStringLiteral("箇条書き(&K)"));
  auto* listGrid = GridOf(lists);
  // The indent box is given the width of its preset value, so it can't be squeezed below four
  // escaped blanks. The mark box next to it has no such minimum and gives way first.
  QLineEdit* indent = MarkEdit(lists, "IndentEdit", {}, kIndentWidth);
  QLineEdit* mark = MarkEdit(lists, "MarkEdit");
  auto* zenNo = NewCheck(lists, "ZenNoCheck", QString());
  auto* zenNoLabel = NewCheckLabel(lists, "ZenNoLabel", QStringLiteral("数字は全角"), zenNo);
  listGrid->addWidget(NewLabel(lists, QStringLiteral("インデント"), indent), 0, 0);
  listGrid->addWidget(indent, 0, 1);
  listGrid->addWidget(NewLabel(lists, QStringLiteral("マーク"), mark), 1, 0);
  listGrid->addWidget(mark, 1, 1);
  auto* zenRow = new QHBoxLayout;
  zenRow->setSpacing(2);
  zenRow->addWidget(zenNo);
  zenRow->addWidget(zenNoLabel);
  zenRow->addStretch();
  listGrid->addLayout(zenRow, 2, 0, 1, 2);
  rowC->addWidget(lists);

  auto* tables = NewGroup(tab, "GrpTable", QStringLiteral("表(&T)"));
  auto* tableGrid = GridOf(tables);
  QLineEdit* cellSep = MarkEdit(tables, "CelSepEdit");
  tableGrid->addWidget(NewLabel(tables, QStringLiteral("セル区切り"), cellSep), 0, 0);
  tableGrid->addWidget(cellSep, 0, 1);
  auto* tableAlign = NewCheck(tables, "TblAlgnCheck", QString());
  auto* tableAlignLabel = NewCheckLabel(tables, "TblAlgnLabel", QStringLiteral("列を揃える"), tableAlign);
  auto* alignRow = new QHBoxLayout;
  alignRow->setSpacing(2);
  alignRow->addWidget(tableAlign);
  alignRow->addWidget(tableAlignLabel);
  alignRow->addStretch();
  tableGrid->addLayout(alignRow, 1, 0, 1, 2);
  auto* mdTable = NewCheck(tables, "MdTableCheck", QStringLiteral("表をMarkdownの表にする"));
  mdTable->setToolTip(QStringLiteral("Markdown 記法のとき、表を GFM のパイプテーブルにします"));
  tableGrid->addWidget(mdTable, 2, 0, 1, 2);
  // Row 3 holds nothing. It takes the spare height when a neighbouring group is taller, so the
  // three used rows stay together at the top.
  tableGrid->setRowStretch(3, 1);
  rowC->addWidget(tables);

  auto* images = NewGroup(tab, "GrpImage", QStringLiteral("画像(&I)"));
  auto* imageGrid = GridOf(images);
  auto* alt = NewCheck(images, "AltCheck", QStringLiteral("代替文字列"));
  QLineEdit* defAlt = MarkEdit(images, "DefAltEdit");
  auto* imgSrc = NewCheck(images, "ImgSrcCheck", QStringLiteral("ファイル名"));
  QLineEdit* altBra = MarkEdit(images, "AltBraEdit", QStringLiteral("囲み 前"));
  QLineEdit* altKet = MarkEdit(images, "AltKetEdit", QStringLiteral("囲み 後"));
  imageGrid->addWidget(alt, 0, 0);
  imageGrid->addWidget(NewLabel(images, QStringLiteral("デフォルト"), defAlt), 0, 1);
  // The grid has four columns so that rows with different divisions can share it. The default text
  // spans columns 2 and 3, while in the bracket row the opening edit spans 1 and 2 and the closing
  // edit takes 3.
  imageGrid->addWidget(defAlt, 0, 2, 1, 2);
  imageGrid->addWidget(imgSrc, 1, 0);
  imageGrid->addWidget(NewLabel(images, QStringLiteral("囲み"), altBra), 2, 0, Qt::AlignRight);
  imageGrid->addWidget(altBra, 2, 1, 1, 2);
  imageGrid->addWidget(altKet, 2, 3);
  rowC->addWidget(images);
  column->addLayout(rowC);

  // Links and separator lines.
  auto* rowD = new QHBoxLayout;
  auto* links = NewGroup(tab, "GrpLink", QStringLiteral("リンク(&L)"));
  auto* linkGrid = GridOf(links);
  auto* link = NewCheck(links, "LinkCheck", QStringLiteral("挿入する"));
  auto* extLink = NewCheck(links, "ExtLnkCheck", QStringLiteral("外部リンクのみ"));
  auto* linkCr = NewCheck(links, "LinkCrCheck", QString());
  auto* linkCrLabel = NewCheckLabel(links, "LinkCrLabel", QStringLiteral("前後に改行を"), linkCr);
  QLineEdit* linkBra = MarkEdit(links, "LnkBraEdit", QStringLiteral("囲み 前"));
  QLineEdit* linkKet = MarkEdit(links, "LnkKetEdit", QStringLiteral("囲み 後"));
  linkGrid->addWidget(link, 0, 0);
  linkGrid->addWidget(extLink, 0, 1, 1, 3);
  auto* crRow = new QHBoxLayout;
  crRow->setSpacing(2);
  crRow->addWidget(linkCr);
  crRow->addWidget(linkCrLabel);
  crRow->addStretch();
  linkGrid->addLayout(crRow, 1, 0, 1, 4);
  linkGrid->addWidget(NewLabel(links, QStringLiteral("囲み"), linkBra), 2, 0, Qt::AlignRight);
  linkGrid->addWidget(linkBra, 2, 1, 1, 2);
  linkGrid->addWidget(linkKet, 2, 3);
  rowD->addWidget(links);

  auto* separators = NewGroup(tab, "GrpInsLine", QStringLiteral("コンテンツ区切り罫線"));
  auto* separatorGrid = GridOf(separators);
  QLineEdit* insLine = MarkEdit(separators, "InsLineStrEdit");
  // This is a plain edit, not a mark box: it takes a list of class names separated by semicolons,
  // so it may grow with the group.
  QLineEdit* insClass = NewEdit(separators, "InsHrClsEdit");
  insClass->setToolTip(QStringLiteral("; で区切って複数指定可能"));
  auto* section = NewCheck(separators, "InsHrSctCheckBox", QStringLiteral("<section>"));
  auto* article = NewCheck(separators, "InsHrArtCheckBox", QStringLiteral("<article>"));
  auto* nav = NewCheck(separators, "InsHrNavCheckBox", QStringLiteral("<nav>"));
  separatorGrid->addWidget(NewLabel(separators, QStringLiteral("罫線文字"), insLine), 0, 0);
  separatorGrid->addWidget(insLine, 0, 1, 1, 2);
  auto* classLabel = NewLabel(separators, QStringLiteral("<div> class"), insClass);
  // A QLabel guesses its format by default and could take the leading tag for rich text, which
  // would make it vanish from the caption. The check boxes above show their tags literally and
  // need no such setting.
  classLabel->setTextFormat(Qt::PlainText);
  separatorGrid->addWidget(classLabel, 1, 0);
  separatorGrid->addWidget(insClass, 1, 1, 1, 2);
  separatorGrid->addWidget(section, 2, 0);
  separatorGrid->addWidget(article, 2, 1);
  separatorGrid->addWidget(nav, 2, 2);
  // The stretch factor gives this group the spare width of the row, where the class list can use
  // it.
  rowD->addWidget(separators, 1);
  column->addLayout(rowD);

  auto* deletion = NewGroup(tab, "GrpDelBlock", QStringLiteral("指定部分の削除"));
  auto* deletionRow = new QHBoxLayout(deletion);
  deletionRow->setContentsMargins(6, 2, 6, 4);
  QLineEdit* delClass = NewEdit(deletion, "DelBlkClsEdit");
  QLineEdit* delId = NewEdit(deletion, "DelBlkIdEdit");
  for (QLineEdit* edit : {delClass, delId}) edit->setToolTip(QStringLiteral("; で区切って複数指定可能"));
  deletionRow->addWidget(NewLabel(deletion, QStringLiteral("class"), delClass));
  deletionRow->addWidget(delClass, 1);
  deletionRow->addWidget(NewLabel(deletion, QStringLiteral("id"), delId));
  deletionRow->addWidget(delId, 1);
  column->addWidget(deletion);

  auto* markdown = NewCheck(tab, "MarkdownCheck",
                            QStringLiteral("Markdown 記法を有効にする(設定内容がデフォルトに初期化されます)。"));
  column->addWidget(markdown);
  // Spare height collects below the Markdown switch, so the groups keep their natural height when
  // the window grows.
  column->addStretch();

  // The number edits have change handlers, unlike the mark boxes, whose text is simply kept in
  // step with the model.
  binder_.Edit(model_.LnWidEdit, lineWidth->Edit(), [this] { model_.LnWidEditChange(); });
  binder_.Edit(model_.BlkLmtEdit, blankLimit->Edit(), [this] { model_.BlkLmtEditaChange(); });
  binder_.State(model_.LnWidUpDown, lineWidth->UpDown());
  binder_.State(model_.BlkLmtUpDown, blankLimit->UpDown());
  // A step doesn't alter the widget directly. It goes through StepNumberBox on the model's edit
  // and up-down controls, inside Run, with delta copied into both lambdas.
  connect(lineWidth, &NumberBoxWidget::stepped, this,
          [this](int delta) { Run([this, delta] { StepNumberBox(model_.LnWidEdit, model_.LnWidUpDown, delta); }); });
  connect(blankLimit, &NumberBoxWidget::stepped, this,
          [this](int delta) { Run([this, delta] { StepNumberBox(model_.BlkLmtEdit, model_.BlkLmtUpDown, delta); }); });
  // Leaving the box triggers the model's check of the number. The inner edit is passed along
  // because that is where the focus must return if the check asks for it.
  connect(lineWidth, &NumberBoxWidget::left, this, [this, lineWidth] { NumberEditExit(model_.LnWidEdit, lineWidth->Edit()); });
  connect(blankLimit, &NumberBoxWidget::left, this,
          [this, blankLimit] { NumberEditExit(model_.BlkLmtEdit, blankLimit->Edit()); });
  binder_.Check(model_.FrcCrCheck, forceCr);
  binder_.Check(model_.KinsokuCheck, kinsoku);
  // The empty third argument stands where a click handler would go; it is needed to reach the
  // fourth, the separate caption label.
  binder_.Check(model_.PstHdrCheck, postHeading, {}, postHeadingLabel);
  binder_.Edit(model_.HrStrEdit, hrEdit);
  binder_.Edit(model_.IndentEdit, indent);
  binder_.Edit(model_.MarkEdit, mark);
  binder_.Check(model_.ZenNoCheck, zenNo, {}, zenNoLabel);
  binder_.Edit(model_.CelSepEdit, cellSep);
  binder_.Check(model_.TblAlgnCheck, tableAlign, {}, tableAlignLabel);
  binder_.Check(model_.MdTableCheck, mdTable);
  binder_.Check(model_.AltCheck, alt);
  binder_.Edit(model_.DefAltEdit, defAlt);
  binder_.Check(model_.ImgSrcCheck, imgSrc);
  binder_.Edit(model_.AltBraEdit, altBra);
  binder_.Edit(model_.AltKetEdit, altKet);
  binder_.Check(model_.LinkCheck, link);
  binder_.Check(model_.ExtLnkCheck, extLink);
  binder_.Check(model_.LinkCrCheck, linkCr, {}, linkCrLabel);
  binder_.Edit(model_.LnkBraEdit, linkBra);
  binder_.Edit(model_.LnkKetEdit, linkKet);
  binder_.Edit(model_.InsLineStrEdit, insLine);
  binder_.Edit(model_.InsHrClsEdit, insClass);
  binder_.Check(model_.InsHrSctCheckBox, section);
  binder_.Check(model_.InsHrArtCheckBox, article);
  binder_.Check(model_.InsHrNavCheckBox, nav);
  binder_.Edit(model_.DelBlkClsEdit, delClass);
  binder_.Edit(model_.DelBlkIdEdit, delId);
  // Alone among the check boxes of this tab, the Markdown switch has a click handler, since
  // turning it also affects the other settings, as its caption warns.
  binder_.Check(model_.MarkdownCheck, markdown, [this] { model_.MarkdownCheckClick(); });
  return tab;
}

// Lets the model check a number box the user has just left, and brings the focus back when the
// model asks for it. The static flag is shared by both number boxes: while one check is running, a
// further leave, for instance when a message box takes the focus, returns at once instead of
// starting a second check.
void MainWindow::NumberEditExit(EditControl& box, QWidget* edit) {
  static bool warning = false;
  if (warning) return;
  warning = true;
  // The model's answer comes out of the lambda through this variable. False means the focus stays
  // wherever the user moved it.
  bool returnFocus = false;
  Run([&] { returnFocus = model_.NumberEditExit(box); });
  warning = false;
  // The focus moves after the flag is cleared, so the next time the user leaves the box the number
  // is checked again.
  if (returnFocus) edit->setFocus(Qt::OtherFocusReason);
}

}  // namespace quillet::gui
