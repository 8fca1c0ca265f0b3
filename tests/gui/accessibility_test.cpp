// What a screen reader is told: the status text as a value that announces its changes, combo
// boxes named by their labels, and the popup menus in the tree beside the window.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "app/gui/accessible_interfaces.h"
#include "tests/gui/test_classes.h"
#include "tests/gui/window_fixture.h"

namespace quillet::gui::testing {
namespace {

// The texts the status label announced while the handler was installed.
QStringList announced;
// Set to the label before the sink is installed; events of other objects are then passed over, so
// the list holds the label's texts alone.
QObject* announcer = nullptr;
// It captures nothing, so its filter and its result live in the two variables above. The type is
// tested before the cast, because only a TextUpdated event is a QAccessibleTextUpdateEvent.
void RecordAnnouncement(QAccessibleEvent* event) {
  if (event->type() == QAccessible::TextUpdated && event->object() == announcer)
    announced.push_back(static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted());
}

// A null node gives an empty name, which fails the caller's comparison instead of crashing the
// run.
QString NameOf(QAccessibleInterface* node) { return node ? node->text(QAccessible::Name) : QString(); }

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls init before each test function and cleanup after it, so no test sees another's
  // window or model.
  void init() { fixture_ = std::make_unique<WindowFixture>(); }
  void cleanup() { fixture_.reset(); }

  void StatusTextIsAValueThatAnnouncesItsChanges() {
    WindowFixture& f = *fixture_;
    auto* label = f.window->findChild<QLabel*>(QStringLiteral("StatusText"));
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(label);
    QCOMPARE(status->text(QAccessible::Name), QStringLiteral("状態"));
    QCOMPARE(status->text(QAccessible::Value), QStringLiteral("入力HTML文書を指定してください"));
    QVERIFY(status->textInterface());
    QCOMPARE(status->textInterface()->text(0, status->textInterface()->characterCount()), label->text());

    // The list is emptied and the label set before the sink goes in, so that nothing from earlier
    // is counted and no event is judged against an old pointer.
    announced.clear();
    announcer = label;
    SetAccessibleEventSink(RecordAnnouncement);
    f.model->AddItem(FromQ(f.WriteHtml(QStringLiteral("a.html"), "<p>a")));
    f.window->Refresh();
    f.window->Refresh();  // an unchanged text says nothing
    // The sink comes out before the comparisons: a failed QCOMPARE returns at once and would leave
    // it installed for the tests that follow.
    SetAccessibleEventSink(nullptr);
    // The whole list is compared, so exactly one announcement must come from adding the entry and
    // refreshing twice.
    QCOMPARE(announced, QStringList{QStringLiteral("1個の入力HTML文書が指定されています")});
    QCOMPARE(status->text(QAccessible::Value), QStringLiteral("1個の入力HTML文書が指定されています"));
    QCOMPARE(status->text(QAccessible::Name), QStringLiteral("状態"));
  }

  void ComboBoxesAreNamedByTheirLabels() {
    WindowFixture& f = *fixture_;
    const std::pair<const char*, QString> combos[] = {
        {"CodePageComboBox", QStringLiteral("出力コード")},
        {"CmpPosCombo", QStringLiteral("表示切り替えの基点")},
    };
    for (const auto& [name, label] : combos) {
      auto* combo = f.Find<QComboBox>(name);
      QAccessibleInterface* node = QAccessible::queryAccessibleInterface(combo);
      QCOMPARE(node->role(), QAccessible::ComboBox);
      QCOMPARE(node->text(QAccessible::Name), label);
      QCOMPARE(node->text(QAccessible::Value), combo->currentText());
      // Without this, the comparison above would also hold for two empty strings.
      QVERIFY(!combo->currentText().isEmpty());
    }
  }

  // The menus are in the tree beside the window, each named, with its entries; a menu's
  // parent knows it as its child.
  void MenusAreInTheTree() {
    WindowFixture& f = *fixture_;
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    QStringList menus;
    bool windowFound = false;
    for (int i = 0; i < application->childCount(); ++i) {
      QAccessibleInterface* child = application->child(i);
      QVERIFY(child);
      // The window is known by its object, not its name or position, and may stand anywhere among
      // the children.
      windowFound = windowFound || child->object() == f.window.get();
      if (child->role() != QAccessible::PopupMenu) continue;
      menus.push_back(NameOf(child));
      // Going down by index and back up by child must agree, or a reader that walks the tree loses
      // its place.
      QCOMPARE(application->indexOfChild(child), i);
      QCOMPARE(child->parent()->object(), qApp);
      QVERIFY2(child->childCount() >= 3, qPrintable(NameOf(child)));
    }
    QVERIFY(windowFound);
    // Both lists are sorted, so the order of the menus in the tree is left open, while a missing,
    // extra or renamed menu still fails.
    menus.sort();
    QStringList expected{QStringLiteral("メニュー"), QStringLiteral("書式文字列"), QStringLiteral("入力HTML文書")};
    expected.sort();
    QCOMPARE(menus, expected);
    QAccessibleInterface* tool = QAccessible::queryAccessibleInterface(f.window->ToolMenu());
    QStringList entries;
    for (int i = 0; i < tool->childCount(); ++i) entries.push_back(NameOf(tool->child(i)));
    QVERIFY2(entries.contains(QStringLiteral("ヘルプ(H)")), qPrintable(entries.join(u'|')));
  }

 private:
  std::unique_ptr<WindowFixture> fixture_;
};

}  // namespace

// The class is local to this file; the test program creates it through this function and knows it
// only as a QObject.
std::unique_ptr<QObject> NewAccessibilityTest() { return std::make_unique<AccessibilityTest>(); }

}  // namespace quillet::gui::testing

#include "accessibility_test.moc"
