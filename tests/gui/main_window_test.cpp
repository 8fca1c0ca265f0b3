// The window driven through its real widgets: typing and clicking update the model, and
// enabling and colours follow; the number-box warning; the display modes; the job to the
// clipboard; closing saves; every control has a name a screen reader announces.
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <chrono>

#include "app/settings/ini_store.h"
#include "app/window/window_layout.h"
#include "tests/gui/test_classes.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/http_test_server.h"

namespace quillet::gui::testing {
namespace {

// These tests drive the real window with synthetic clicks and keys, then read the result back from
// widgets, the model, the clipboard or the saved settings. QTest calls init() and cleanup() around
// each test slot, so a test starts with its own WindowFixture and inherits no widget state from
// the one before. Message boxes are read from DialogScript::Shown(), and file choices are queued
// in DialogScript::Files() before the click that needs them. A click on the start button returns
// when the job has ended, so results are compared right after it; effects that arrive through
// later events are awaited with the QTRY macros.
QColor BaseOf(const QWidget* widget) { return widget->palette().color(QPalette::Active, QPalette::Base); }
// Both helpers read the Active colour group, so the answer does not depend on whether the window
// happens to be the active one.
QColor TextOf(const QWidget* widget) { return widget->palette().color(QPalette::Active, QPalette::Text); }
// Compared for exact equality, so a change of shade in the window has to be made here too.
const QColor kPink(255, 192, 203);
const QColor kRed(255, 0, 0);

// Takes the addresses the window hands to the desktop's browser.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  // Kept in order of arrival and never cleared, so an unchanged size proves that a later key
  // opened nothing.
  QList<QUrl> urls;

 public slots:
  // QDesktopServices calls this by the name "Open" through the meta-object, so it must stay a slot
  // and keep the name given to setUrlHandler.
  void Open(const QUrl& url) { urls.push_back(url); }
};

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { fixture_ = std::make_unique<WindowFixture>(); }
  // Also runs when a check fails, since a failed QCOMPARE or QVERIFY only returns from the test
  // slot; the window is therefore gone before the next test builds its own.
  void cleanup() { fixture_.reset(); }

  void MarkdownPresetAndColoursFollowTyping() {
    WindowFixture& f = *fixture_;
    f.window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    auto* markdown = f.Find<QCheckBox>("MarkdownCheck");
    QTest::mouseClick(markdown, Qt::LeftButton);
    // The C++ escape stands for three characters in the field: a hash, a backslash and an s.
    QCOMPARE(f.Find<QLineEdit>("H1Edit")->text(), QStringLiteral("#\\s"));
    QCOMPARE(f.Find<QLineEdit>("FilExtEdit")->text(), QStringLiteral("md"));
    QVERIFY(f.model->MarkdownCheck.checked);

    auto* h2 = f.Find<QLineEdit>("H2Edit");
    h2->selectAll();
    QTest::keyClicks(h2, QStringLiteral("##"));
    // HEdit counts from zero, so H2Edit is element 1.
    QCOMPARE(f.model->HEdit[1].text, u"##");
    QCOMPARE(BaseOf(h2), kPink);
    // An emptied field carries no warning colour; only the text typed before it did.
    h2->selectAll();
    QTest::keyClick(h2, Qt::Key_Backspace);
    QVERIFY(BaseOf(h2) != kPink);

    auto* zenNo = f.Find<QCheckBox>("ZenNoCheck");
    QTest::mouseClick(zenNo, Qt::LeftButton);
    // A label paints its text with the WindowText role, so TextOf(), which reads the Text role,
    // would look at the wrong colour.
    QCOMPARE(f.Find<QLabel>("ZenNoLabel")->palette().color(QPalette::Active, QPalette::WindowText), kRed);

    // Unticking brings the extension back; with Markdown off "md" would be pink.
    QTest::mouseClick(markdown, Qt::LeftButton);
    QCOMPARE(f.Find<QLineEdit>("FilExtEdit")->text(), QStringLiteral("txt"));
    // ZenNoCheck is still ticked here, so the red goes away because Markdown went off: the warning
    // needs both.
    QVERIFY(f.Find<QLabel>("ZenNoLabel")->palette().color(QPalette::Active, QPalette::WindowText) != kRed);
  }

  void IdleEnablingFollowsTheChecks() {
    WindowFixture& f = *fixture_;
    f.window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    // The fields start disabled because their check boxes start unticked; each click below must
    // change the enabling before it returns, as nothing waits in between.
    QVERIFY(!f.Find<QLineEdit>("DefAltEdit")->isEnabled());
    QVERIFY(!f.Find<QLineEdit>("LnkBraEdit")->isEnabled());
    QTest::mouseClick(f.Find<QCheckBox>("AltCheck"), Qt::LeftButton);
    QVERIFY(f.Find<QLineEdit>("DefAltEdit")->isEnabled());
    QVERIFY(f.Find<QLineEdit>("AltBraEdit")->isEnabled());
    QTest::mouseClick(f.Find<QCheckBox>("LinkCheck"), Qt::LeftButton);
    QVERIFY(f.Find<QCheckBox>("ExtLnkCheck")->isEnabled());
    QVERIFY(f.Find<QLineEdit>("LnkKetEdit")->isEnabled());
    // Neither AltCheck nor LinkCheck, both ticked by now, may enable this box. It follows
    // FrcCrCheck alone, which is switched on and off again to test both directions.
    QVERIFY(!f.Find<QCheckBox>("KinsokuCheck")->isEnabled());
    QTest::mouseClick(f.Find<QCheckBox>("FrcCrCheck"), Qt::LeftButton);
    QVERIFY(f.Find<QCheckBox>("KinsokuCheck")->isEnabled());
    QTest::mouseClick(f.Find<QCheckBox>("FrcCrCheck"), Qt::LeftButton);
    QVERIFY(!f.Find<QCheckBox>("KinsokuCheck")->isEnabled());
  }

  void NumberBoxWarnsWhenLeftOutOfRange() {
    WindowFixture& f = *fixture_;
    f.window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    auto* width = f.Find<QLineEdit>("LnWidEdit");
    width->setFocus();
    width->selectAll();
    // Four keys are sent and three arrive: 3, 0 and 0, which make 300.
    QTest::keyClicks(width, QStringLiteral("3x00"));  // the letter is refused
    QCOMPARE(width->text(), QStringLiteral("300"));
    QCOMPARE(TextOf(width), kRed);
    // While the number is being typed the red text is the only sign; the message box waits until
    // the focus leaves.
    QVERIFY(DialogScript::Shown().empty());

    // Moving the focus away triggers the check. The box and the return of the focus to the number
    // come through the event loop, hence the QTRY forms below.
    f.Find<QLineEdit>("HrStrEdit")->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(int(DialogScript::Shown().size()), 1);
    QCOMPARE(DialogScript::Shown()[0].caption, QStringLiteral("警告"));
    QCOMPARE(DialogScript::Shown()[0].text, QStringLiteral("入力した数値[300]は範囲を超えています"));
    QCOMPARE(DialogScript::Shown()[0].icon, MessageIcon::kWarning);
    QTRY_VERIFY(width->hasFocus());

    // The up-down control brings the number back into the range.
    QTest::keyClick(width, Qt::Key_Down);
    // A plain step down from 300 would give 299. Getting 249 shows that the same key press also
    // pulled the number into the range.
    QCOMPARE(width->text(), QStringLiteral("249"));
    QVERIFY(TextOf(width) != kRed);
    f.Find<QLineEdit>("HrStrEdit")->setFocus(Qt::TabFocusReason);
    // Shown() accumulates, so 1 is still the warning from before and leaving the box with 249
    // added none.
    QCOMPARE(int(DialogScript::Shown().size()), 1);
  }

  void RuleEditorRefusesInvalidExpressions() {
    WindowFixture& f = *fixture_;
    f.window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(2);
    auto* from = f.Find<QLineEdit>("FromStrEdit");
    auto* add = f.Find<QPushButton>("AddItemBtn");
    // The parenthesis between the slashes is never closed, so the expression does not compile: the
    // text turns red and the rule cannot be added.
    QTest::keyClicks(from, QStringLiteral("/(/"));
    QCOMPARE(TextOf(from), kRed);
    QVERIFY(!add->isEnabled());
    from->clear();
    QTest::keyClicks(from, QStringLiteral("/colou?r/"));
    QTest::keyClicks(f.Find<QLineEdit>("ToStrEdit"), QStringLiteral("color"));
    QVERIFY(add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    auto* rules = f.Find<QListWidget>("RepCheckListBox");
    QCOMPARE(rules->count(), 1);
    QCOMPARE(rules->item(0)->checkState(), Qt::Checked);
    // A rule is stored as one string: the search text with its slashes, a tab, then the
    // replacement.
    QCOMPARE(f.model->RepCheckListBox.items[0], u"/colou?r/\tcolor");
  }

  void CompactModeKeepsTheAnchorCorner() {
    WindowFixture& f = *fixture_;
    auto* anchor = f.Find<QComboBox>("CmpPosCombo");
    // Set in the model, not in the combo box, so Refresh() is needed to carry it to the widget.
    f.model->CmpPosCombo.itemIndex = 2;  // 右下
    f.window->Refresh();
    QCOMPARE(anchor->currentIndex(), 2);
    // Both sizes fit on the offscreen platform's screen of 800 x 600 from here.
    f.window->move(100, 6);
    // Lets the move take effect before the frame is measured; `normal` is the reference for the
    // corner below and for the whole frame at the end.
    QTest::qWait(20);
    const QRect normal = f.window->frameGeometry();
    QTest::mouseClick(f.Find<QToolButton>("CompactBtn"), Qt::LeftButton);
    QVERIFY(f.model->Compact);
    QTRY_COMPARE(f.window->size(), QSize(ScaleLength(224, f.window->Dpi()), ScaleLength(110, f.window->Dpi())));
    // The window shrinks, so its top left corner has to travel for the bottom right one to stay
    // where it was.
    QTRY_COMPARE(f.window->frameGeometry().bottomRight(), normal.bottomRight());
    QVERIFY(!f.window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->isVisible());
    QVERIFY(f.Find<QPushButton>("ConvBtnC")->isVisible());
    QVERIFY(f.Find<QGroupBox>("GrpBox1_1")->isVisible());
    QCOMPARE(f.Find<QPushButton>("AddBtn")->text(), QStringLiteral("追"));
    QCOMPARE(f.Find<QToolButton>("CompactBtn")->text(), QStringLiteral("▼"));

    QTest::mouseClick(f.Find<QToolButton>("CompactBtn"), Qt::LeftButton);
    QVERIFY(!f.model->Compact);
    // Position and size must both come back, so the whole frame is compared and not just the
    // corner.
    QTRY_COMPARE(f.window->frameGeometry(), normal);
    QCOMPARE(f.Find<QPushButton>("AddBtn")->text(), QStringLiteral("追加(&A)..."));
    QVERIFY(f.Find<QPushButton>("DowItemBtn")->isVisible());
    // The size of the mode left is kept in the main store.
    QCOMPARE(f.model->MainStore().ReadInteger(u"General", u"WinWidthC", 0), 224);
  }

  void JobFromTheWindowFillsTheClipboard() {
    WindowFixture& f = *fixture_;
    const QString page = f.WriteHtml(QStringLiteral("page.html"), "<title>T</title><p>Hello <b>world</b></p>");
    // Queued before the click, because the click asks for the files at once; one entry is the full
    // list of files for one dialog.
    DialogScript::Files().push_back({page});
    QTest::mouseClick(f.Find<QPushButton>("InputBtn"), Qt::LeftButton);
    QCOMPARE(f.Find<QListWidget>("HtmFileList")->count(), 1);
    auto* start = f.Find<QPushButton>("ConvBtn");
    QVERIFY(start->isEnabled());
    // The clipboard outlives the fixture, so text left by another test could otherwise pass for
    // this job's output.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(start, Qt::LeftButton);
    // The paragraph opens with its blank line; every line ends with CR LF.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\r\nHello world\r\n"));
    QVERIFY(DialogScript::Shown().empty());
    QVERIFY(!f.model->Busy);
    QVERIFY(f.Find<QTabWidget>("PageControl1")->isEnabled());
    QCOMPARE(f.window->findChild<QLabel*>(QStringLiteral("StatusText"))->text(),
             QStringLiteral("1個の入力HTML文書が指定されています"));
  }

  void EscHeldBeforeADocumentAbortsTheJob() {
    WindowFixture& f = *fixture_;
    f.model->AddItem(FromQ(f.WriteHtml(QStringLiteral("a.html"), "<p>a")));
    f.model->AddItem(FromQ(f.WriteHtml(QStringLiteral("b.html"), "<p>b")));
    f.window->Refresh();
    QGuiApplication::clipboard()->clear();
    // Pressed without a release, so the key still counts as down when the job starts and looks for
    // it.
    QTest::keyPress(f.window.get(), Qt::Key_Escape);
    QTest::mouseClick(f.Find<QPushButton>("ConvBtn"), Qt::LeftButton);
    QCOMPARE(int(DialogScript::Shown().size()), 1);
    QCOMPARE(DialogScript::Shown()[0].caption, QStringLiteral("確認"));
    QCOMPARE(DialogScript::Shown()[0].text, QStringLiteral("変換を中断しました"));
    QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    QVERIFY(f.Find<QTabWidget>("PageControl1")->isEnabled());
    QVERIFY(f.Find<QPushButton>("ConvBtn")->isEnabled());
    // An aborted job must take back its wait cursor as well, or the pointer would stay busy over
    // the whole application.
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // Released, it no longer aborts: both documents run.
    QTest::keyRelease(f.window.get(), Qt::Key_Escape);
    QTest::mouseClick(f.Find<QPushButton>("ConvBtn"), Qt::LeftButton);
    // Still the one message from the first run: the second job ended without a box.
    QCOMPARE(int(DialogScript::Shown().size()), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\r\nb\r\n"));  // the last document only
  }

  // Workers read ahead while the job waits for a slow download: the window handles its
  // events meanwhile, and the bar and the status text show the document the job commits.
  void ParallelJobKeepsTheWindowResponsive() {
    WindowFixture& f = *fixture_;
    quillet::testing::HttpTestServer server;
    quillet::testing::CannedResponse slow;
    slow.Body = "<p>slow";
    // Long enough for many ticks of the 50 ms timer below, and for the other worker to read c.html
    // while this page is still on its way.
    slow.Delay = std::chrono::milliseconds(1500);
    server.Serve("/slow.html", slow);
    const QString url = QString::fromStdString(server.Url("/slow.html"));
    f.model->AddItem(FromQ(f.WriteHtml(QStringLiteral("a.html"), "<p>a")));
    f.model->AddItem(FromQ(url));
    f.model->AddItem(FromQ(f.WriteHtml(QStringLiteral("c.html"), "<p>c")));
    f.model->Workers = 2;
    f.window->Refresh();

    auto* bar = f.Find<QProgressBar>("JobProgress");
    auto* status = f.Find<QLabel>("StatusText");
    bool sawTheDownloadCommitted = false;
    int ticksWhileBusy = 0;
    QTimer watch;
    watch.setInterval(50);
    // The timer can fire during the job only if the job lets events through, since the click that
    // starts it does not return until the end.
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!f.model->Busy) return;
      ++ticksWhileBusy;
      // The download is the second of three entries, so the bar must stand at 2 of 3 while its
      // address is in the status text. Had the bar followed the reading ahead, c.html could show
      // instead.
      if (bar->isVisible() && bar->value() == 2 && bar->maximum() == 3 && status->text() == "変換中... " + url)
        sawTheDownloadCommitted = true;
    });
    watch.start();
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(f.Find<QPushButton>("ConvBtn"), Qt::LeftButton);
    watch.stop();
    // About 30 ticks fit into 1500 ms at 50 ms each; asking for 5 leaves room for a slow machine
    // and still fails if the window is blocked.
    QVERIFY(ticksWhileBusy >= 5);  // the job took 1.5 s and the timer kept running
    QVERIFY(sawTheDownloadCommitted);
    QVERIFY(DialogScript::Shown().empty());
    // Entries are committed in list order, so c.html is written last even when it was read before
    // the slow page arrived.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\r\nc\r\n"));
    QVERIFY(!bar->isVisible());
  }

  void ReturnStartsTheJobExceptInMemos() {
    WindowFixture& f = *fixture_;
    const QString page = f.WriteHtml(QStringLiteral("p.html"), "<p>first</p>");
    f.model->AddItem(FromQ(page));
    f.window->Refresh();
    QGuiApplication::clipboard()->clear();
    f.window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(3);
    auto* memo = f.Find<QPlainTextEdit>("HeadMemo");
    memo->setFocus();
    // In a memo Return belongs to the text, so the clipboard, cleared above, must still be empty.
    // The same key in a single-line field starts the job.
    QTest::keyClick(memo, Qt::Key_Return);
    QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    f.window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(0);
    auto* name = f.Find<QLineEdit>("AppNameEdit");
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\r\nfirst\r\n"));
  }

  void ClosingSavesGeometryAndSettings() {
    WindowFixture& f = *fixture_;
    f.window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    auto* width = f.Find<QLineEdit>("LnWidEdit");
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("72"));
    // Resized in scaled pixels, while the store is expected to hold the plain 640 and 600.
    f.window->resize(ScaleLength(640, f.window->Dpi()), ScaleLength(600, f.window->Dpi()));
    QTest::qWait(20);
    QVERIFY(f.window->close());
    // A new store read from the file after the close, so the values come from disk and not from
    // the model in memory.
    IniStore saved(MainSettingsPath());
    // Each default given here and below differs from the expected value, so a key that was never
    // written fails the comparison.
    QCOMPARE(saved.ReadString(u"Convert", u"LineWidth", u""), u"72");
    QCOMPARE(saved.ReadInteger(u"General", u"WinWidth", 0), 640);
    QCOMPARE(saved.ReadInteger(u"General", u"WinHeight", 0), 600);
    QCOMPARE(saved.ReadBool(u"General", u"Compact", true), false);
  }

  void EveryControlHasAnAccessibleName() {
    WindowFixture& f = *fixture_;
    const QList<QWidget*> widgets = f.window->findChildren<QWidget*>();
    int checked = 0;
    for (QWidget* widget : widgets) {
      // QAbstractButton covers push buttons, tool buttons, check boxes and radio buttons in one
      // cast.
      const bool control = qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
                           qobject_cast<QComboBox*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
                           qobject_cast<QListWidget*>(widget);
      if (!control || widget->objectName().isEmpty()) continue;
      // The combo box's line edit and the like are parts of another control.
      if (widget->objectName().startsWith(QStringLiteral("qt_"))) continue;
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
      QVERIFY2(accessible, qPrintable(widget->objectName()));
      // A name made of blanks counts as missing; the object name is printed so that a failure
      // points to its widget.
      QVERIFY2(!accessible->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(widget->objectName()));
      ++checked;
    }
    // Without a lower bound the test would pass if the filters above skipped everything.
    QVERIFY(checked > 80);
  }

  void SecondInstanceActivationRestoresTheWindow() {
    WindowFixture& f = *fixture_;
    f.window->showMinimized();
    // Minimizing and restoring may be reported by later events, so both states are awaited.
    QTRY_VERIFY(f.window->isMinimized());
    f.window->Activate();
    QTRY_VERIFY(!f.window->isMinimized());
    QVERIFY(f.window->isVisible());
  }

  // The window carries the packaged icon, built into the program, at the desktop's sizes.
  void WindowIconIsThePackagedPicture() {
    WindowFixture& f = *fixture_;
    const QIcon icon = f.window->windowIcon();
    QVERIFY(!icon.isNull());
    for (int size : {16, 48, 256}) {
      const QImage picture = icon.pixmap(QSize(size, size), 1.0).toImage();
      // QIcon may return a smaller pixmap than was asked for, so this fails if the icon lacks a
      // picture of the size.
      QCOMPARE(picture.size(), QSize(size, size));
      const QImage packaged(QStringLiteral(QUILLET_SOURCE_DIR "/packaging/icons/quillet-%1.png").arg(size));
      // Brought to one format first, since QImage treats the same pixels in different formats as
      // unequal.
      QCOMPARE(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied),
               packaged.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
  }

  // F1 opens the page of the tab shown in the desktop's browser; without the manual it says so.
  void F1OpensTheHelpPageOfTheTab() {
    WindowFixture& f = *fixture_;
    UrlRecorder opened;
    // Takes over file addresses for the whole process, so F1 reaches the recorder and no browser
    // starts.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
    SetHelpDir(FromQ(QStringLiteral(QUILLET_SOURCE_DIR "/help")));
    f.window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    QTest::keyClick(f.window.get(), Qt::Key_F1);
    QCOMPARE(opened.urls.size(), qsizetype(1));
    // The page follows the current tab: index 1, set above, leads to conversion.html.
    QVERIFY(opened.urls.front().toLocalFile().endsWith(QStringLiteral("/conversion.html")));
    QVERIFY(DialogScript::Shown().empty());

    SetHelpDir(FromQ(f.dir.path()));  // a folder without the manual
    QTest::keyClick(f.window.get(), Qt::Key_F1);
    // The count stays at 1, so the second F1 opened nothing and showed a message box instead.
    QCOMPARE(opened.urls.size(), qsizetype(1));
    QCOMPARE(int(DialogScript::Shown().size()), 1);
    SetHelpDir(u"");
    // The handler refers to the local `opened`, so it is removed before that object goes out of
    // scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  }

 private:
  // Empty between tests: filled by init() and released by cleanup(), which destroys the window
  // with it.
  std::unique_ptr<WindowFixture> fixture_;
};

}  // namespace

// The class is local to this file, so the caller gets it as a plain QObject, which is enough for
// QTest to find its slots, and owns it.
std::unique_ptr<QObject> NewMainWindowTest() { return std::make_unique<MainWindowTest>(); }

}  // namespace quillet::gui::testing

#include "main_window_test.moc"
