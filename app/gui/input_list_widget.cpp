/*
 * Turns mouse drags, drops and two keys into signals and leaves the list's entries as they are:
 * whoever receives a signal does the moving, adding or deleting. A drag begun here carries a
 * private format, by which the later drag events tell it from a drop of another program. While it
 * moves, each position either starts the scroll timer or sets the marker row, which painting then
 * draws over the entries. Leaving, dropping and the end of the drag each stop the timer and clear
 * the marker.
 */
#include "app/gui/input_list_widget.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include "app/window/list_drag.h"

namespace quillet::gui {
namespace {

// The format of a drag inside the list; it carries nothing, the selection says what moves.
const QString kOwnRows = QStringLiteral("application/x-quillet-list-rows");
constexpr int kScrollIntervalMs = 100;

}  // namespace

// The modifier order is fixed because callers compare whole strings: Delete with Ctrl and Shift
// gives "Shift+Ctrl+DEL", whichever was pressed first.
QString KeyName(int key, Qt::KeyboardModifiers modifiers) {
  QString name;
  if (modifiers & Qt::ShiftModifier) name += QStringLiteral("Shift+");
  if (modifiers & Qt::ControlModifier) name += QStringLiteral("Ctrl+");
  if (modifiers & Qt::AltModifier) name += QStringLiteral("Alt+");
  if (key == Qt::Key_Delete) return name + QStringLiteral("DEL");
  return name + QKeySequence(key).toString(QKeySequence::PortableText);
}

InputListWidget::InputListWidget(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(false);  // the list draws its own marker
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::CopyAction);
  setUniformItemSizes(true);  // long lists lay out in constant time
  scrollTimer_.setInterval(kScrollIntervalMs);
  connect(&scrollTimer_, &QTimer::timeout, this, &InputListWidget::ScrollTick);
}

// An empty list has no row to measure and Qt answers -1, so the font's height stands in and the
// result stays usable as a scroll distance.
int InputListWidget::RowHeight() const {
  const int hint = sizeHintForRow(0);
  return hint > 0 ? hint : fontMetrics().height() + 2;
}

bool InputListWidget::IsOwnDrag(const QDropEvent* event) const {
  return event->source() == this && event->mimeData()->hasFormat(kOwnRows);
}

// exec returns only when the drag is over, so this list's own move and drop events are handled
// inside it. The two calls after it tidy up even when the drag was cancelled or ended in another
// window.
void InputListWidget::startDrag(Qt::DropActions) {
  if (selectedItems().isEmpty()) return;
  SetMarker(-1);
  auto* drag = new QDrag(this);
  auto* data = new QMimeData;
  data->setData(kOwnRows, QByteArray());
  drag->setMimeData(data);
  drag->exec(Qt::MoveAction);
  StopScrolling();
  SetMarker(-1);
}

void InputListWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (IsOwnDrag(event) ? currentRow() >= 0 : CanDrop(*event->mimeData())) {
    event->setDropAction(IsOwnDrag(event) ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void InputListWidget::dragMoveEvent(QDragMoveEvent* event) {
  // Each move decides afresh: the timer runs on only if this position asks for a step again.
  StopScrolling();
  if (!IsOwnDrag(event)) {
    if (!CanDrop(*event->mimeData())) return event->ignore();
    event->setDropAction(Qt::CopyAction);
    return event->accept();
  }
  const bool accepted = currentRow() >= 0;
  const int y = event->position().toPoint().y();
  const int topIndex = indexAt(QPoint(1, 1)).row();
  scrollStep_ = DragScrollStep(y, viewport()->height(), RowHeight(), topIndex < 0 ? 0 : topIndex);
  if (scrollStep_ != 0) {
    scrollTimer_.start();
  } else if (accepted) {
    // Below the last entry indexAt finds nothing, the row is -1 and the marker disappears.
    SetMarker(indexAt(event->position().toPoint()).row());
  }
  if (!accepted) return event->ignore();
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void InputListWidget::dragLeaveEvent(QDragLeaveEvent* event) {
  StopScrolling();
  SetMarker(-1);
  event->accept();
}

void InputListWidget::dropEvent(QDropEvent* event) {
  StopScrolling();
  SetMarker(-1);
  if (IsOwnDrag(event)) {
    const int target = indexAt(event->position().toPoint()).row();
    // The list moves the entries itself: the drag must not remove anything afterwards.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // A drop below the last entry is accepted but moves nothing.
    if (target >= 0) emit internalDrop(target);
    return;
  }
  DroppedItems dropped = ReadDrop(*event->mimeData());
  if (dropped.kind == 0) return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
  emit externalDrop(dropped);
}

void InputListWidget::ScrollTick() {
  QScrollBar* bar = verticalScrollBar();
  const int before = bar->value();
  // The bar counts entries: the list scrolls by whole entries.
  const int rowsPerStep = verticalScrollMode() == QAbstractItemView::ScrollPerItem ? 1 : RowHeight();
  // The bar clamps to its range, so an unchanged value below means the end is reached. A step of 1
  // takes the bar from 5 to 6 when it counts entries, or 18 further when it counts pixels and
  // entries are 18 high.
  bar->setValue(before + scrollStep_ * rowsPerStep);
  if (bar->value() == before) {
    scrollTimer_.stop();
    return;
  }
  SetMarker(-1);
  viewport()->update();
}

void InputListWidget::StopScrolling() { scrollTimer_.stop(); }

void InputListWidget::SetMarker(int row) {
  // Move events come in quick succession; only a change of row costs a repaint.
  if (row == markerRow_) return;
  markerRow_ = row;
  viewport()->update();
}

void InputListWidget::keyPressEvent(QKeyEvent* event) {
  const QString name = KeyName(event->key(), event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
  if (name == QStringLiteral("DEL") || name == QStringLiteral("Ctrl+V")) {
    emit keyNamed(name);
    event->accept();
    return;
  }
  // Shift+Delete and the like do nothing here; other keys move through the list.
  if (event->key() == Qt::Key_Delete) return event->accept();
  QListWidget::keyPressEvent(event);
}

void InputListWidget::paintEvent(QPaintEvent* event) {
  QListWidget::paintEvent(event);
  // The list can be refilled while a marker is set, so the row is checked against the present
  // count.
  if (markerRow_ < 0 || markerRow_ >= count()) return;
  const QRect row = visualRect(model()->index(markerRow_, 0));
  if (!row.isValid()) return;
  const MarkerEdge edge = DropMarkerEdge(currentRow(), markerRow_);
  QPainter painter(viewport());
  painter.fillRect(QRect(0, DropMarkerY(row.top(), row.height(), edge), viewport()->width(), kMarkerThickness),
                   palette().color(QPalette::Text));
}

}  // namespace quillet::gui
