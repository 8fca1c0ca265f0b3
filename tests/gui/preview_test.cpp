// The preview as a person uses it: Ctrl+P shows it beside the tabs and widens the window,
// typing a mark changes its text after a short pause, Markdown adds the rendering, the list's
// focus picks the entry, and hiding it gives the window its width back.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>

#include "app/gui/input_list_widget.h"
#include "app/gui/preview_pane.h"
#include "app/window/window_layout.h"
#include "tests/gui/test_classes.h"
#include "tests/gui/window_fixture.h"

namespace quillet::gui::testing {
namespace {

class PreviewTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    fixture_ = std::make_unique<WindowFixture>();
    WindowFixture& f = *fixture_;
    first_ = f.WriteHtml(QStringLiteral("first.html"),
                         "<title>First</title><h1>Heading</h1><p>Some <b>bold</b> text.</p>");
    second_ = f.WriteHtml(QStringLiteral("second.html"), "<title>Second</title><p>the second page</p>");
    f.window->Run([&] {
      f.model->AddItem(FromQ(first_));
      f.model->AddItem(FromQ(second_));
    });
  }
  void cleanup() { fixture_.reset(); }

  void ShowsTheOutputAndFollowsAMark() {
    WindowFixture& f = *fixture_;
    const int narrow = f.window->width();
    QTest::keyClick(f.window.get(), Qt::Key_P, Qt::ControlModifier);
    PreviewPane* pane = f.window->Preview();
    QVERIFY(pane->isVisible());
    QVERIFY(f.window->PreviewAction()->isChecked());
    // Wider by the pane's default width and the splitter's handle.
    QTRY_COMPARE(pane->width(), ScaleLength(440, f.window->Dpi()));
    QVERIFY(f.window->width() > narrow + pane->width());
    QTRY_VERIFY(pane->Text().contains(QStringLiteral("Some bold text.")));
    QVERIFY(pane->Header().contains(QStringLiteral("First")));
    QVERIFY(pane->Header().contains(QStringLiteral("出力:\u00A0クリップボード")));
    // The tabs keep their room; the pane lies right of them.
    QVERIFY(f.window->findChild<QWidget*>(QStringLiteral("PageControl1"))->geometry().right() < pane->geometry().left());

    auto* h1 = f.Find<QLineEdit>("H1Edit");
    h1->selectAll();
    QTest::keyClicks(h1, QStringLiteral("## "));
    QTRY_VERIFY(pane->Text().startsWith(QStringLiteral("## Heading")));
    // The changed line, and only it, is lit for a moment.
    const QList<QTextEdit::ExtraSelection> lit = pane->SourceView()->extraSelections();
    QCOMPARE(lit.size(), 1);
    QCOMPARE(lit[0].cursor.blockNumber(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(pane->SourceView()->extraSelections().isEmpty(), 5000);

    // The focused entry is the one shown.
    auto* list = f.Find<InputListWidget>("HtmFileList");
    list->setCurrentRow(1);
    QTRY_VERIFY(pane->Text().contains(QStringLiteral("the second page")));
    QVERIFY(pane->SourceView()->extraSelections().isEmpty());  // another entry: nothing lit

    QTest::keyClick(f.window.get(), Qt::Key_P, Qt::ControlModifier);
    QVERIFY(!pane->isVisible());
    QCOMPARE(f.window->width(), narrow);
  }

  void MarkdownIsAlsoRendered() {
    WindowFixture& f = *fixture_;
    f.window->PreviewAction()->trigger();
    PreviewPane* pane = f.window->Preview();
    QTRY_VERIFY(pane->Text().contains(QStringLiteral("Some bold text.")));
    QVERIFY(!pane->RenderedView()->isVisible());
    QTest::mouseClick(f.Find<QCheckBox>("MarkdownCheck"), Qt::LeftButton);
    QTRY_VERIFY(pane->Text().contains(QStringLiteral("Some **bold** text.")));
    QTRY_VERIFY(pane->RenderedView()->isVisible());
    QCOMPARE(pane->RenderedView()->document()->toPlainText().count(QStringLiteral("**")), 0);
    QVERIFY(pane->RenderedView()->toHtml().contains(QStringLiteral("font-weight")));
  }

  // The compact mode has no preview; back in normal mode the pane and its width return.
  void CompactModeLeavesItOut() {
    WindowFixture& f = *fixture_;
    f.window->PreviewAction()->trigger();
    PreviewPane* pane = f.window->Preview();
    const QSize wide = f.window->size();
    const int paneWidth = pane->width();
    auto* compact = f.Find<QToolButton>("CompactBtn");
    QTest::mouseClick(compact, Qt::LeftButton);
    const double dpi = f.window->Dpi();
    QTRY_COMPARE(f.window->size(), QSize(ScaleLength(224, dpi), ScaleLength(110, dpi)));
    QVERIFY(!pane->isVisible());
    QTest::mouseClick(compact, Qt::LeftButton);
    QTRY_COMPARE(f.window->size(), wide);
    QVERIFY(pane->isVisible());
    QCOMPARE(pane->width(), paneWidth);
  }

  // A missing entry shows the job's message in the pane, not a box.
  void AFailureShowsTheJobsMessage() {
    WindowFixture& f = *fixture_;
    QFile::remove(second_);
    f.window->PreviewAction()->trigger();
    f.Find<InputListWidget>("HtmFileList")->setCurrentRow(1);
    PreviewPane* pane = f.window->Preview();
    QTRY_VERIFY(pane->Text().startsWith(QStringLiteral("入力HTML文書を取得できません")));
    QVERIFY(DialogScript::Shown().empty());
  }

 private:
  std::unique_ptr<WindowFixture> fixture_;
  QString first_, second_;
};

}  // namespace

std::unique_ptr<QObject> NewPreviewTest() { return std::make_unique<PreviewTest>(); }

}  // namespace quillet::gui::testing

#include "preview_test.moc"
