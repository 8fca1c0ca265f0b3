/*
 * Builds a digit edit with two arrow buttons beside it and reports what the user does to it. The
 * buttons and the Up and Down keys end in the same signal, stepped, with 1 or -1. Nothing here
 * changes the number, so a receiver of stepped must read the edit, apply the delta and write the
 * result back.
 */
#include "app/gui/number_box_widget.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillet::gui {
namespace {

QToolButton* ArrowButton(Qt::ArrowType arrow, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setAutoRepeat(true);
  // Without focus of their own, the arrows leave it in the edit when clicked, so a step does not
  // also emit left.
  button->setFocusPolicy(Qt::NoFocus);
  button->setAccessibleName(name);
  // The ignored height lets two buttons share the height of one edit, whatever their size hints
  // ask for.
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
  return button;
}

}  // namespace

NumberBoxWidget::NumberBoxWidget(const QString& editName, const QString& upDownName, QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), upDown_(new QWidget(this)) {
  edit_->setObjectName(editName);
  upDown_->setObjectName(upDownName);
  // Digits only: no sign, no blanks. At most 9 of them, which always read as a number.
  edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit_));
  // Room for about five digits; a longer number, up to the nine allowed, scrolls inside the edit.
  edit_->setMaximumWidth(edit_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
  // Focus and key events go to the edit, not to this widget, so they are seen only through a
  // filter.
  edit_->installEventFilter(this);

  auto* up = ArrowButton(Qt::UpArrow, QStringLiteral("増やす"), upDown_);
  auto* down = ArrowButton(Qt::DownArrow, QStringLiteral("減らす"), upDown_);
  const int width = edit_->sizeHint().height() * 2 / 3;
  up->setFixedWidth(width);
  down->setFixedWidth(width);
  auto* arrows = new QVBoxLayout(upDown_);
  arrows->setContentsMargins(0, 0, 0, 0);
  arrows->setSpacing(0);
  arrows->addWidget(up);
  arrows->addWidget(down);
  upDown_->setFixedHeight(edit_->sizeHint().height());
  connect(up, &QToolButton::clicked, this, [this] { emit stepped(1); });
  connect(down, &QToolButton::clicked, this, [this] { emit stepped(-1); });

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(edit_);
  row->addWidget(upDown_);
  row->addStretch();
  setFocusProxy(edit_);
}

bool NumberBoxWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::FocusOut) {
    // Leaving for another window or a menu is no exit from the box.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // The event is not consumed: the edit still handles its own loss of focus after the receivers
    // of left have run.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) emit left();
  }
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    // The arrow keys step the number as the up-down control does.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      emit stepped(key == Qt::Key_Up ? 1 : -1);
      // Returning true keeps the key from the edit, so it is not handled twice.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quillet::gui
