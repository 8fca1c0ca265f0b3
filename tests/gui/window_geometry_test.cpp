// The window's places and sizes as a person meets them: compact mode laid out at the switch,
// tabs that follow the window's width, the heading boxes wide enough for the Markdown marks,
// topmost without a new window, and no maximised state.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "app/window/window_layout.h"
#include "tests/gui/test_classes.h"
#include "tests/gui/window_fixture.h"

namespace quillet::gui::testing {
namespace {

QRect QRectOf(const Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

// Counts the times a widget is hidden.
class HideCounter : public QObject {
 public:
  explicit HideCounter(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide) ++count;
    return false;
  }
  int count = 0;
};

class WindowGeometryTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { fixture_ = std::make_unique<WindowFixture>(); }
  void cleanup() { fixture_.reset(); }

  // Right after ▲ the list fills the window and 開始 sits at its bottom right, before any
  // other resize: the client area grows when the status bar goes, without the window doing so.
  void CompactModeIsLaidOutAtTheSwitch() {
    WindowFixture& f = *fixture_;
    QTest::mouseClick(f.Find<QToolButton>("CompactBtn"), Qt::LeftButton);
    const double dpi = f.window->Dpi();
    QTRY_COMPARE(f.window->size(), QSize(ScaleLength(224, dpi), ScaleLength(110, dpi)));
    QWidget* client = f.window->centralWidget();
    QTRY_COMPARE(client->size(), f.window->size());
    QVERIFY(!f.window->statusBar()->isVisible());
    auto* start = f.Find<QPushButton>("ConvBtnC");
    auto* menu = f.Find<QToolButton>("MenuBtn");
    auto* compact = f.Find<QToolButton>("CompactBtn");
    const CompactPlaces places = CompactLayout(
        {client->width(), client->height()}, {start->sizeHint().width(), start->sizeHint().height()},
        {menu->sizeHint().width() + compact->sizeHint().width(),
         std::max(menu->sizeHint().height(), compact->sizeHint().height())},
        dpi);
    QTRY_COMPARE(f.Find<QGroupBox>("GrpBox1_1")->geometry(), QRectOf(places.group));
    QCOMPARE(start->geometry(), QRectOf(places.startButton));
    QCOMPARE(start->geometry().bottom(), client->height() - 1 - ScaleLength(2, dpi));
  }

  void TabsShareTheStripAfterTheWindowGrows() {
    WindowFixture& f = *fixture_;
    QTabBar* bar = f.Find<QTabWidget>("PageControl1")->tabBar();
    const int before = bar->tabRect(0).width();
    f.window->resize(f.window->width() + 300, f.window->height());
    QTRY_VERIFY(bar->tabRect(0).width() >= before + 300 / 5 - 1);
    for (int i = 1; i < bar->count(); ++i) QCOMPARE(bar->tabRect(i).width(), bar->tabRect(0).width());
    // Back to the old width, the tabs shrink with it.
    f.window->resize(f.window->width() - 300, f.window->height());
    QTRY_COMPARE(bar->tabRect(0).width(), before);
  }

  // The heading boxes show the preset's "######\s" whole, and the indent its four blanks.
  void MarkBoxesShowTheMarkdownPresetWhole() {
    WindowFixture& f = *fixture_;
    f.Find<QTabWidget>("PageControl1")->setCurrentIndex(1);
    QTest::mouseClick(f.Find<QCheckBox>("MarkdownCheck"), Qt::LeftButton);
    for (const char* name : {"H1Edit", "H2Edit", "H3Edit", "H4Edit", "H5Edit", "H6Edit", "IndentEdit", "MarkEdit"}) {
      auto* edit = f.Find<QLineEdit>(name);
      QStyleOptionFrame option;
      option.initFrom(edit);
      const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
      // The text, QLineEdit's 2 pixels on each side of it, and the frame.
      const int needed = edit->fontMetrics().horizontalAdvance(edit->text()) + 4 + 2 * frame;
      QVERIFY2(edit->width() >= needed, qPrintable(QStringLiteral("%1: %2 < %3").arg(name).arg(edit->width()).arg(needed)));
    }
  }

  // 常に手前に表示 changes the window manager's state of the same window: no new native
  // window, nothing hidden and shown again.
  void TopmostKeepsTheSameWindow() {
    WindowFixture& f = *fixture_;
    f.Find<QTabWidget>("PageControl1")->setCurrentIndex(4);
    QWindow* native = f.window->windowHandle();
    const WId id = f.window->winId();
    HideCounter hides(f.window.get());
    auto* topMost = f.Find<QCheckBox>("TopMostCheck");
    const QPoint box(topMost->height() / 2, topMost->height() / 2);
    QTest::mouseClick(topMost, Qt::LeftButton, {}, box);
    QVERIFY(f.model->TopMostCheck.checked);
    QCOMPARE(f.window->windowHandle(), native);
    QCOMPARE(f.window->winId(), id);
    QVERIFY(native->flags() & Qt::WindowStaysOnTopHint);
    QVERIFY(f.window->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(f.window->isVisible());
    QTest::mouseClick(topMost, Qt::LeftButton, {}, box);
    QVERIFY(!(native->flags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(f.window->winId(), id);
    QCOMPARE(hides.count, 0);
  }

  // The window has no maximise button; a maximise asked some other way is undone.
  void MaximiseIsRefused() {
    WindowFixture& f = *fixture_;
    QVERIFY(!(f.window->windowFlags() & Qt::WindowMaximizeButtonHint));
    const QSize size = f.window->size();
    f.window->setWindowState(Qt::WindowMaximized);
    QTRY_VERIFY(!(f.window->windowState() & Qt::WindowMaximized));
    QTRY_COMPARE(f.window->size(), size);
  }

 private:
  std::unique_ptr<WindowFixture> fixture_;
};

}  // namespace

std::unique_ptr<QObject> NewWindowGeometryTest() { return std::make_unique<WindowGeometryTest>(); }

}  // namespace quillet::gui::testing

#include "window_geometry_test.moc"
