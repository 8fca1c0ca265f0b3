// A number box: an edit that takes digits, with an up-down control beside it.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace quillet::gui {

class NumberBoxWidget : public QWidget {
  Q_OBJECT

 public:
  // `editName` and `upDownName` are the controls' names ("LnWidEdit", "LnWidUpDown").
  NumberBoxWidget(const QString& editName, const QString& upDownName, QWidget* parent = nullptr);
  QLineEdit* Edit() const { return edit_; }
  QWidget* UpDown() const { return upDown_; }

 signals:
  void stepped(int delta);
  // The edit lost the focus to another control of the window.
  void left();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* edit_;
  QWidget* upDown_;
};

}  // namespace quillet::gui
