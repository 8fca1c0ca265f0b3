// The replacement-rule list "RepCheckListBox": a tick per row, and each row drawn as the
// quoted search text, an arrow and the quoted replacement, arrows and replacements in columns.
#pragma once

#include <QListWidget>

namespace quillet::gui {

class RuleListWidget : public QListWidget {
  Q_OBJECT

 public:
  explicit RuleListWidget(QWidget* parent = nullptr);
  // The x of the row texts' left edge: right of the tick box.
  int TextLeft() const;
};

}  // namespace quillet::gui
