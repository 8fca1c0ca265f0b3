/*
 * Creates the standard controls of a window with their object names and, where needed, names for
 * screen readers. Each control belongs to the parent passed in, so callers do not delete it. An
 * edit should exist before its label, since NewLabel takes it as buddy and gives it a name if it
 * still has none.
 */
#include "app/gui/widget_factory.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace quillet::gui {
namespace {

// Takes out the shortcut marks, which a screen reader should not read: "名前(&N)" becomes "名前" and
// "&Name" becomes "Name". The bracketed form is tried first, or its brackets and letter would
// remain.
QString WithoutMnemonic(QString caption) { return caption.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&"))); }

// Forwards a click on a label to its check box.
class ClickThrough : public QObject {
 public:
  // The label is the parent, so the filter goes away with it. The check box is only pointed to and
  // must exist as long as the label can be clicked.
  ClickThrough(QLabel* label, QAbstractButton* check) : QObject(label), check_(check) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease && check_->isEnabled() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      // click() toggles the box and emits its signals as a real click does, but moves no focus,
      // hence the next call.
      check_->click();
      check_->setFocus(Qt::MouseFocusReason);
      return true;
    }
    return false;
  }

 private:
  QAbstractButton* check_;
};

}  // namespace

QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& accessibleName) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  if (!accessibleName.isEmpty()) edit->setAccessibleName(accessibleName);
  return edit;
}

// Limits the edit to the width of the widest sample. Font, text margins and frame must be set
// before, since later changes are not followed. With a widest sample of 40 pixels and no text
// margins, the contents are 40 + 4 + 1 = 45 wide, and the style adds its frame to that.
void FitEditWidth(QLineEdit* edit, const QStringList& texts) {
  // QLineEdit keeps this much free beside its text on each side, and one pixel for the cursor.
  constexpr int kLineEditTextMargin = 2;
  const QMargins text = edit->textMargins();
  const QFontMetrics metrics(edit->font());
  int widest = 0;
  for (const QString& sample : texts) widest = std::max(widest, metrics.horizontalAdvance(sample));
  const QSize contents(widest + 2 * kLineEditTextMargin + 1 + text.left() + text.right(), metrics.height());
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
  // QLineEdit sets this state for itself too, so the style measures the same kind of frame as it
  // draws.
  option.state |= QStyle::State_Sunken;
  edit->setMaximumWidth(edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, edit).width());
}

QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& caption) {
  auto* check = new QCheckBox(caption, parent);
  check->setObjectName(QString::fromLatin1(name));
  return check;
}

QRadioButton* NewRadio(QWidget* parent, const char* name, const QString& caption) {
  auto* radio = new QRadioButton(caption, parent);
  radio->setObjectName(QString::fromLatin1(name));
  return radio;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

QGroupBox* NewGroup(QWidget* parent, const char* name, const QString& title) {
  auto* group = new QGroupBox(title, parent);
  group->setObjectName(QString::fromLatin1(name));
  group->setAccessibleName(WithoutMnemonic(title));
  return group;
}

QLabel* NewLabel(QWidget* parent, const QString& caption, QWidget* buddy) {
  auto* label = new QLabel(caption, parent);
  if (buddy) {
    label->setBuddy(buddy);
    // A name given earlier, for instance through NewEdit, wins over the caption.
    if (buddy->accessibleName().isEmpty()) buddy->setAccessibleName(WithoutMnemonic(caption));
  }
  return label;
}

QLabel* NewCheckLabel(QWidget* parent, const char* name, const QString& caption, QAbstractButton* check) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  // A plain label ignores clicks, so the filter has to catch them for the check box.
  label->installEventFilter(new ClickThrough(label, check));
  check->setAccessibleName(caption);
  return label;
}

}  // namespace quillet::gui
