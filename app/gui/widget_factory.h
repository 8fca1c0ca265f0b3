// Small constructors of the window's controls: each gets the control's name as its object
// name, and a name a screen reader announces (its caption, or the label set as its buddy).
#pragma once

#include <QString>
#include <QStringList>

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace quillet::gui {

QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& accessibleName = {});
// Keeps a short edit box no wider than it takes to show the widest of `texts` whole, frame and
// margins included, in the box's font.
void FitEditWidth(QLineEdit* edit, const QStringList& texts);
QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& caption);
QRadioButton* NewRadio(QWidget* parent, const char* name, const QString& caption);
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption);
QGroupBox* NewGroup(QWidget* parent, const char* name, const QString& title);
// A label naming `buddy`: its mnemonic moves the focus there, and the buddy is announced
// with the label's text.
QLabel* NewLabel(QWidget* parent, const QString& caption, QWidget* buddy = nullptr);
// The separate caption of a check box ("見出し後を空けない"): clicking it clicks the box, and
// the box is announced with it.
QLabel* NewCheckLabel(QWidget* parent, const char* name, const QString& caption, QAbstractButton* check);

}  // namespace quillet::gui
