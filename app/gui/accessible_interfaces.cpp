#include "app/gui/accessible_interfaces.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QWindow>
#include <QMenu>
#include <QVariant>

namespace quillet::gui {
namespace {

// A combo box named by its label (the accessible name the window gives it), its entry as its
// value, its drop-down list as its child, and opening and closing the list as its actions.
class LabelledComboBox : public QAccessibleWidget {
 public:
  explicit LabelledComboBox(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Combo()->currentText();
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return Combo()->view() ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 && Combo()->view() ? QAccessible::queryAccessibleInterface(Combo()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && Combo()->view() && child->object() == Combo()->view() ? 0 : -1;
  }
  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    if (name == showMenuAction() || name == pressAction()) {
      if (Combo()->view()->isVisible())
        Combo()->hidePopup();
      else
        Combo()->showPopup();
      return;
    }
    QAccessibleWidget::doAction(name);
  }

 private:
  QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
};

// The property MarkStatusText sets.
constexpr char kStatusTextProperty[] = "quilletStatusText";

// The status text: named by its accessible name whatever it says, with the text as its
// value and readable through the text interface, which also carries the change events.
class StatusText : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit StatusText(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Shown();
    return QAccessibleWidget::text(t);
  }

  // Read only: no selection and no cursor.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override { return Shown().mid(start, end - start); }
  int characterCount() const override { return int(Shown().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  QString Shown() const { return static_cast<QLabel*>(widget())->text(); }
};

// The application with the window's popup menus beside its windows. A popup menu's parent in
// the tree is the application, as for every top-level widget, but Qt leaves popups out of the
// application's children, so that a menu would be reachable from nowhere. The menus are the
// named top-level menus (the tool, macro and list menus; submenus hang under their entries).
class ApplicationWithMenus : public QAccessibleObject {
 public:
  ApplicationWithMenus() : QAccessibleObject(qApp) {}

  QWindow* window() const override { return nullptr; }
  QAccessibleInterface* parent() const override { return nullptr; }
  QAccessibleInterface* focusChild() const override {
    QWindow* focus = QGuiApplication::focusWindow();
    return focus ? focus->accessibleRoot() : nullptr;
  }
  int childCount() const override { return int(Children().size()); }
  QAccessibleInterface* child(int index) const override {
    const QObjectList children = Children();
    return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child ? int(Children().indexOf(child->object())) : -1;
  }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? QGuiApplication::applicationDisplayName() : QString();
  }
  QAccessible::Role role() const override { return QAccessible::Application; }
  QAccessible::State state() const override { return {}; }

 private:
  static QObjectList Children() {
    QObjectList children;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (window->type() == Qt::Popup || window->type() == Qt::Desktop) continue;
      if (QAccessibleInterface* root = window->accessibleRoot(); root && root->object()) children.push_back(root->object());
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* menu = qobject_cast<QMenu*>(widget);
      if (menu && !menu->accessibleName().isEmpty()) children.push_back(menu);
    }
    return children;
  }
};

AccessibleEventSink eventSink = QAccessible::updateAccessibility;

QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (object == qApp) return new ApplicationWithMenus;
  if (auto* combo = qobject_cast<QComboBox*>(object); combo && !combo->isEditable() && !combo->accessibleName().isEmpty())
    return new LabelledComboBox(combo);
  if (auto* label = qobject_cast<QLabel*>(object); label && label->property(kStatusTextProperty).toBool())
    return new StatusText(label);
  return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

void MarkStatusText(QLabel* label) { label->setProperty(kStatusTextProperty, true); }

void AnnounceStatusText(QLabel* status, const QString& before) {
  if (status->text() == before) return;
  QAccessibleTextUpdateEvent event(status, 0, before, status->text());
  eventSink(&event);
}

void SetAccessibleEventSink(AccessibleEventSink sink) { eventSink = sink ? sink : QAccessible::updateAccessibility; }

}  // namespace quillet::gui
