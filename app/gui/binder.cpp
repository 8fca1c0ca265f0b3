/*
 * Ties each model control to its widget in both directions. A binding call connects the widget's
 * signal to a lambda that goes through run_ to the control or its handler, and adds a closure to
 * pushers_, which Push runs in binding order to copy the control into the widget. The closures
 * keep references and bare pointers, so controls and widgets must live as long as Push is called,
 * and the Binder must stay in place while connected widgets can signal. Texts, ticks and indexes
 * are written only where they differ, with the widget's signals blocked, so that a push is not
 * taken for user input.
 */
#include "app/gui/binder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include "app/window/settings_schema.h"

namespace quillet::gui {
namespace {

// A disabled control keeps the style's grey text, but its background colour shows.
void SetTextColor(QPalette& palette, QPalette::ColorRole role, const QColor& color) {
  palette.setColor(QPalette::Active, role, color);
  palette.setColor(QPalette::Inactive, role, color);
}

void SetColors(QWidget* widget, const EditControl& control) {
  QPalette palette = widget->palette();
  SetTextColor(palette, QPalette::Text, QColorOf(control.fontColor, *widget, false));
  palette.setColor(QPalette::Base, QColorOf(control.background, *widget, true));
  if (palette != widget->palette()) widget->setPalette(palette);
}

// Visibility is the window layout's business (display modes); the model decides enabling.
void SetState(QWidget* widget, const Control& control) {
  if (widget->isEnabled() != control.enabled) widget->setEnabled(control.enabled);
}

// A memo holds CR LF between its lines; the text widget holds LF.
QString MemoShown(const Text& text) { return ToQ(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

}  // namespace

QString ToQ(TextView text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

Text FromQ(const QString& text) { return Text(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())); }

QColor QColorOf(Color color, const QWidget& widget, bool background) {
  // Asks for the application's palette for this kind of widget, not the widget's own, so a colour
  // that SetColors stored earlier is not read back as the default.
  const QPalette palette = QApplication::palette(&widget);
  switch (color) {
    case Color::kWindow: return palette.color(QPalette::Active, background ? QPalette::Base : QPalette::Window);
    case Color::kWindowText: return palette.color(QPalette::Active, background ? QPalette::Base : QPalette::WindowText);
    case Color::kWarningBackground: return QColor(255, 192, 203);
    case Color::kRed: return QColor(255, 0, 0);
  }
  return {};
}

void Binder::Edit(EditControl& control, QLineEdit* widget, Handler changed) {
  QObject::connect(widget, &QLineEdit::textEdited, widget, [this, &control, changed](const QString& text) {
    run_([&control, changed, text] {
      control.text = FromQ(text);
      if (changed) changed();
    });
  });
  pushers_.push_back([&control, widget] {
    const QString text = ToQ(control.text);
    // setText moves the cursor to the end, so matching text is left alone; otherwise a user typing
    // in the middle would lose the place at the next push.
    if (widget->text() != text) {
      QSignalBlocker block(widget);
      widget->setText(text);
    }
    SetColors(widget, control);
    SetState(widget, control);
  });
}

void Binder::Check(CheckControl& control, QAbstractButton* widget, Handler clicked, QLabel* label) {
  QObject::connect(widget, &QAbstractButton::clicked, widget, [this, &control, clicked](bool checked) {
    run_([&control, clicked, checked] {
      control.checked = checked;
      if (clicked) clicked();
    });
  });
  pushers_.push_back([&control, widget, label] {
    if (widget->isChecked() != control.checked) {
      QSignalBlocker block(widget);
      widget->setChecked(control.checked);
    }
    SetState(widget, control);
    if (!label) return;
    label->setEnabled(control.enabled);
    QPalette palette = label->palette();
    SetTextColor(palette, QPalette::WindowText, QColorOf(control.labelColor, *label, false));
    if (palette != label->palette()) label->setPalette(palette);
  });
}

void Binder::Radio(RadioControl& control, QRadioButton* widget, Handler clicked) {
  // The tick is not copied into the control here: the handler has to update the model's radio
  // controls, and the next push shows their state.
  QObject::connect(widget, &QAbstractButton::clicked, widget, [this, clicked] { run_(clicked); });
  pushers_.push_back([&control, widget] {
    if (widget->isChecked() != control.checked) {
      QSignalBlocker block(widget);
      widget->setChecked(control.checked);
    }
    SetState(widget, control);
  });
}

void Binder::Memo(MemoControl& control, QPlainTextEdit* widget) {
  // textChanged also fires for changes made by code, so without the blocker below setPlainText
  // would call run_ from inside Push.
  QObject::connect(widget, &QPlainTextEdit::textChanged, widget, [this, &control, widget] {
    run_([&control, widget] { control.text = WithCrLfBreaks(FromQ(widget->toPlainText())); });
  });
  pushers_.push_back([&control, widget] {
    const QString text = MemoShown(control.text);
    // Compared in the widget's form: a control text of "a\r\nb" becomes "a\nb" and counts as
    // equal, so the cursor and undo history survive the push.
    if (widget->toPlainText() != text) {
      QSignalBlocker block(widget);
      widget->setPlainText(text);
    }
    SetState(widget, control);
  });
}

void Binder::Combo(ComboControl& control, QComboBox* widget, Handler changed) {
  QObject::connect(widget, &QComboBox::activated, widget, [this, &control, changed](int index) {
    run_([&control, changed, index] {
      control.itemIndex = index;
      if (changed) changed();
    });
  });
  pushers_.push_back([&control, widget] {
    if (widget->count() != int(control.items.size())) {
      QSignalBlocker block(widget);
      widget->clear();
      for (const Text& item : control.items) widget->addItem(ToQ(item));
    }
    // Comes after the items, because clear and addItem change the current index; an itemIndex of
    // -1 leaves nothing chosen.
    if (widget->currentIndex() != control.itemIndex) {
      QSignalBlocker block(widget);
      widget->setCurrentIndex(control.itemIndex);
    }
    SetState(widget, control);
  });
}

void Binder::State(Control& control, QWidget* widget) {
  pushers_.push_back([&control, widget] { SetState(widget, control); });
}

void Binder::Push() {
  for (const auto& push : pushers_) push();
}

}  // namespace quillet::gui
