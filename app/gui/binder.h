// Mirrors the model's controls into widgets and forwards the user's changes back. Each
// binding copies what the user did into its control and runs the control's handler; Push
// copies every control's state (text, tick, enabling, colours) into its widget.
#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <vector>

#include "app/window/controls.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QWidget;

namespace quillet::gui {

QString ToQ(TextView text);
Text FromQ(const QString& text);
// The colour of a model colour; the window's own colours come from the widget's palette.
QColor QColorOf(Color color, const QWidget& widget, bool background);

class Binder {
 public:
  using Handler = std::function<void()>;
  // `run` calls a handler the way the window calls every handler (errors reported, the
  // window refreshed afterwards).
  explicit Binder(std::function<void(const Handler&)> run) : run_(std::move(run)) {}

  void Edit(EditControl& control, QLineEdit* widget, Handler changed = {});
  // `label` is the separate caption some checks have; it takes the control's label colour.
  void Check(CheckControl& control, QAbstractButton* widget, Handler clicked = {}, QLabel* label = nullptr);
  void Radio(RadioControl& control, QRadioButton* widget, Handler clicked);
  void Memo(MemoControl& control, QPlainTextEdit* widget);
  void Combo(ComboControl& control, QComboBox* widget, Handler changed = {});
  // Enabling and visibility only.
  void State(Control& control, QWidget* widget);

  void Push();

 private:
  std::function<void(const Handler&)> run_;
  std::vector<std::function<void()>> pushers_;
};

}  // namespace quillet::gui
