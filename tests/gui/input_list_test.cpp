// The input list through its widget: drops from other programs built from QMimeData, the keys
// of the list, and the list menu's copy.
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "app/gui/drop_data.h"
#include "tests/gui/test_classes.h"
#include "tests/gui/window_fixture.h"

namespace quillet::gui::testing {
namespace {

// Delivers a drag that enters, moves over and drops on `widget` at its centre, as the desktop
// delivers one from another program. Returns whether the drop was accepted.
bool Drop(QWidget* widget, QMimeData* data) {
  // The point is in the widget's own coordinates. The events are sent directly and handled before
  // sendEvent returns, and the data stays the caller's to delete.
  const QPoint at = widget->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  // A refused enter or move ends the drag as it would on a desktop, so false can come from any of
  // the three stages.
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
  if (!move.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
  return drop.isAccepted();
}

// The rows as the widget shows them, top to bottom; the tests compare these, so a change that
// reaches only the model is noticed.
QStringList Rows(const QListWidget* list) {
  QStringList rows;
  for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
  return rows;
}

class InputListTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    fixture_ = std::make_unique<WindowFixture>();
    // Looked up anew for each test, since the list belongs to the window that the fixture has just
    // built.
    list_ = fixture_->Find<QListWidget>("HtmFileList");
  }
  void cleanup() { fixture_.reset(); }

  void FilesDroppedOntoAnEmptyListAreSorted() {
    const QString b = fixture_->WriteHtml(QStringLiteral("b10.html"), "<p>b");
    const QString a = fixture_->WriteHtml(QStringLiteral("b2.html"), "<p>a");
    auto* data = new QMimeData;
    // Given in the wrong order and with one file twice: b10, b2, b2 must become the two rows b2,
    // b10. Plain character order would keep b10 first, because 1 sorts before 2.
    data->setUrls({QUrl::fromLocalFile(b), QUrl::fromLocalFile(a), QUrl::fromLocalFile(a)});
    QVERIFY(Drop(list_->viewport(), data));
    delete data;
    QCOMPARE(Rows(list_), (QStringList{a, b}));  // natural order, the duplicate once
    QVERIFY(fixture_->model->CanConvert);
  }

  void AFolderIsSearchedForHtmlFiles() {
    QDir(fixture_->dir.path()).mkpath(QStringLiteral("site/sub"));
    const QString inner = fixture_->WriteHtml(QStringLiteral("site/sub/in.htm"), "<p>i");
    const QString outer = fixture_->WriteHtml(QStringLiteral("site/out.html"), "<p>o");
    // Lies in the searched folder but is no HTML file, so it must be absent from the rows below.
    fixture_->WriteHtml(QStringLiteral("site/notes.txt"), "x");
    // A list that is not empty keeps the order of the scan: subfolders first.
    fixture_->model->HtmFileList.SetItems({u"/first.html"});
    // The entry was put into the model directly; the refresh brings it into the widget before the
    // drop.
    fixture_->window->Refresh();
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(fixture_->Path(QStringLiteral("site")))});
    // The same data is first read without the widget, to check the step between: a folder arrives
    // as one entry marked by a trailing slash, and is not yet searched.
    const DroppedItems read = ReadDrop(*data);
    QCOMPARE(read.kind, kDropKindFiles);
    QCOMPARE(ToQ(read.entries.at(0)), fixture_->Path(QStringLiteral("site/")));
    QVERIFY(Drop(list_->viewport(), data));
    delete data;
    // Sorting would put site/out.html before site/sub/in.htm, so this order shows that the scan's
    // own order was kept and the new rows were appended.
    QCOMPARE(Rows(list_), (QStringList{QStringLiteral("/first.html"), inner, outer}));
  }

  // Qt Test runs the function of the same name once for each row added here, with init and cleanup
  // around each run.
  void BrowserLinksAreOneAddress_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("bytes");
    const QString address = QStringLiteral("https://example.org/page.html");
    const QString moz = address + QStringLiteral("\nA page");
    // This format is UTF-16, hence two bytes for each unit of the string: the address, a line
    // feed, then the page title. Only the first line may become a row.
    QTest::newRow("x-moz-url") << QStringLiteral("text/x-moz-url")
                               << QByteArray(reinterpret_cast<const char*>(moz.utf16()), moz.size() * 2);
    QTest::newRow("uri-list") << QStringLiteral("text/uri-list") << (address + QStringLiteral("\r\n")).toUtf8();
    // The spaces before the address and the line feed after it must be trimmed away.
    QTest::newRow("text") << QStringLiteral("text/plain") << ("  " + address + "\n").toUtf8();
  }
  void BrowserLinksAreOneAddress() {
    QFETCH(QString, format);
    QFETCH(QByteArray, bytes);
    auto* data = new QMimeData;
    data->setData(format, bytes);
    QVERIFY(Drop(list_->viewport(), data));
    delete data;
    QCOMPARE(Rows(list_), QStringList{QStringLiteral("https://example.org/page.html")});
    // An address cannot be written beside its input.
    QVERIFY(!fixture_->model->SamDirRadioBtn.enabled);
  }

  void TextThatIsNoAddressIsNotDropped() {
    auto* data = new QMimeData;
    // The text does contain an address, but other words stand before it; the text as a whole has
    // to be one.
    data->setText(QStringLiteral("two words https://example.org/"));
    QVERIFY(!Drop(list_->viewport(), data));
    delete data;
    QCOMPARE(list_->count(), 0);
  }

  void DropsOutsideTheListAreRefused() {
    const QString page = fixture_->WriteHtml(QStringLiteral("a.html"), "<p>a");
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(page)});
    // The drag offers both a file and plain text, so a field that would take either kind is
    // caught.
    data->setText(page);
    for (const char* name : {"FilNamEdit", "DstDirEdit", "ConvBtn", "GrpBox1_2"}) {
      QWidget* target = fixture_->window->findChild<QWidget*>(QString::fromLatin1(name));
      QVERIFY2(!target->acceptDrops(), name);
      QVERIFY2(!Drop(target, data), name);
    }
    // Qt offers a drag that a widget refuses to its parents, so the window has to refuse as well.
    QVERIFY(!fixture_->window->acceptDrops());
    delete data;
    QCOMPARE(list_->count(), 0);
    QVERIFY(fixture_->Find<QLineEdit>("FilNamEdit")->text().isEmpty());
  }

  void DropsWhileBusyAreIgnored() {
    fixture_->model->Busy = true;
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(fixture_->WriteHtml(QStringLiteral("a.html"), "<p>a"))});
    // The result is not looked at: whether the drop is accepted is left open, and what counts is
    // that no row appears.
    Drop(list_->viewport(), data);
    delete data;
    fixture_->model->Busy = false;
    QCOMPARE(list_->count(), 0);
  }

  void DeleteShiftDeleteAndPaste() {
    // Four lines with mixed line ends: the empty one is skipped, and the last differs from the
    // first only in case and counts as a duplicate, which leaves two rows.
    QGuiApplication::clipboard()->setText(QStringLiteral("/x/one.html\r\n\r\n/x/two.html\n/X/ONE.HTML"));
    list_->setFocus();
    QTest::keyClick(list_, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Rows(list_), (QStringList{QStringLiteral("/x/one.html"), QStringLiteral("/x/two.html")}));
    list_->setCurrentRow(0);
    QTest::keyClick(list_, Qt::Key_Delete, Qt::ShiftModifier);
    // Shift+Delete must leave both rows; the plain Delete after it removes the current row, the
    // first.
    QCOMPARE(list_->count(), 2);
    QTest::keyClick(list_, Qt::Key_Delete);
    QCOMPARE(Rows(list_), QStringList{QStringLiteral("/x/two.html")});
    // The widget's row is gone already; this checks that the entry has left the model too.
    QCOMPARE(fixture_->model->HtmFileList.Count(), 1);
  }

  void CopyPutsTheSelectionOnTheClipboard() {
    fixture_->model->HtmFileList.SetItems({u"/a.html", u"/b.html", u"/c.html"});
    // The rows must exist in the widget before item(0) and item(2) can be selected.
    fixture_->window->Refresh();
    list_->setFocus();
    list_->item(0)->setSelected(true);
    list_->item(2)->setSelected(true);
    QTest::keyClick(list_, Qt::Key_C, Qt::ControlModifier);
    // Every copied line ends in CR LF, the last one too, and the unselected middle entry is left
    // out.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/a.html\r\n/c.html\r\n"));
    // The copy also clears the selection.
    QCOMPARE(list_->selectedItems().size(), 0);
  }

  void ManyDroppedFilesStayResponsive() {
    QList<QUrl> urls;
    // None of these paths needs to exist: dropped files are listed by name.
    for (int i = 0; i < 3000; ++i) urls << QUrl::fromLocalFile(QStringLiteral("/nowhere/f%1.html").arg(i));
    auto* data = new QMimeData;
    data->setUrls(urls);
    QVERIFY(Drop(list_->viewport(), data));
    delete data;
    QCOMPARE(list_->count(), 3000);
    // In natural order row 2 is f2; plain character order would give f0, f1, f10 and put f10 here.
    QCOMPARE(list_->item(2)->text(), QStringLiteral("/nowhere/f2.html"));
  }

 private:
  std::unique_ptr<WindowFixture> fixture_;
  // Owned by the window inside the fixture, so it is valid only from init to cleanup.
  QListWidget* list_ = nullptr;
};

}  // namespace

// Called by the test program's table of classes, which cannot name the class itself.
std::unique_ptr<QObject> NewInputListTest() { return std::make_unique<InputListTest>(); }

}  // namespace quillet::gui::testing

#include "input_list_test.moc"
