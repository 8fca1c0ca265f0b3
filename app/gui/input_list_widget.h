// The input list "HtmFileList": multiple selection, reordering by dragging inside it with an
// insertion marker and a scroll timer, drops of files, folders and links from other programs,
// and the two keys Delete and Ctrl+V.
#pragma once

#include <QListWidget>
#include <QTimer>

#include "app/gui/drop_data.h"

namespace quillet::gui {

class InputListWidget : public QListWidget {
  Q_OBJECT

 public:
  explicit InputListWidget(QWidget* parent = nullptr);

  // The entry the marker is drawn at, -1 for none; and the scroll timer's step.
  int MarkerRow() const { return markerRow_; }
  int ScrollStep() const { return scrollStep_; }
  bool ScrollTimerActive() const { return scrollTimer_.isActive(); }
  // The height of one entry, in pixels.
  int RowHeight() const;

 signals:
  // Selected entries dragged inside the list and dropped on entry `target`.
  void internalDrop(int target);
  // Entries dropped from another program.
  void externalDrop(const quillet::gui::DroppedItems& items);
  // A key pressed in the list, named as "DEL", "Ctrl+V", "Shift+DEL"...
  void keyNamed(const QString& name);

 protected:
  void startDrag(Qt::DropActions actions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool IsOwnDrag(const QDropEvent* event) const;
  void SetMarker(int row);
  void ScrollTick();
  void StopScrolling();

  QTimer scrollTimer_;
  int scrollStep_ = 0;
  int markerRow_ = -1;
};

// The name of a key with its modifiers: "Shift+", "Ctrl+", "Alt+" in this order, then the key
// ("DEL" for Delete, the letter for letters, Qt's name otherwise).
QString KeyName(int key, Qt::KeyboardModifiers modifiers);

}  // namespace quillet::gui
