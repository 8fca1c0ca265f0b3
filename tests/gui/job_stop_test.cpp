// Stopping a job from the window: Esc while a download waits for a slow server, closing the
// window during a job or in the pause at its end, and the abort message that a key held from
// before cannot close.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "load/download.h"
#include "tests/gui/test_classes.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/http_test_server.h"
#include "util/utf.h"

namespace quillet::gui::testing {
namespace {

using quillet::testing::CannedResponse;
using quillet::testing::HttpTestServer;

// Calls `act` once, as soon as `ready` holds, from the window's own event loop (which a job
// runs while it waits).
class WhenReady : public QObject {
 public:
  WhenReady(std::function<bool()> ready, std::function<void()> act) : ready_(std::move(ready)), act_(std::move(act)) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] {
      if (!ready_()) return;
      timer_.stop();
      act_();
    });
    timer_.start();
  }

 private:
  std::function<bool()> ready_;
  std::function<void()> act_;
  QTimer timer_;
};

class JobStopTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    saved_ = LoaderDownloadOptions();
    fixture_ = std::make_unique<WindowFixture>();
    // A stop that is not noticed shows as a stall that ends in "cannot load" after this.
    LoaderDownloadOptions().StallTimeoutSeconds = 10;
  }
  void cleanup() {
    fixture_.reset();
    LoaderDownloadOptions() = saved_;
  }

  // The server has the request and says nothing: the job waits in the download, on the
  // window's thread with one worker, or for the worker that downloads with two.
  void EscDuringADownloadStopsTheTransferAndTheJob_data() {
    QTest::addColumn<int>("workers");
    QTest::newRow("one worker") << 1;
    QTest::newRow("two workers") << 2;
  }
  void EscDuringADownloadStopsTheTransferAndTheJob() {
    QFETCH(int, workers);
    WindowFixture& f = *fixture_;
    f.model->Workers = workers;
    const size_t before = server_.Requests().size();  // the server serves every row
    WhenReady esc([this, before] { return server_.Requests().size() > before; },
                  [&f] { QTest::keyPress(f.window.get(), Qt::Key_Escape); });
    RunJobOverTwoStalledAddresses();
    QCOMPARE(int(DialogScript::Shown().size()), 1);
    QCOMPARE(DialogScript::Shown()[0].caption, QStringLiteral("確認"));
    QCOMPARE(DialogScript::Shown()[0].text, QStringLiteral("変換を中断しました"));
    QCOMPARE(f.model->LastOutcome, JobOutcome::kAborted);
    // One worker never fetches the second address; two may fetch it ahead, and both end.
    const int fetched = int(server_.Requests().size() - before);
    if (workers == 1) QCOMPARE(fetched, 1);
    QVERIFY(fetched <= workers);
    QVERIFY(!f.model->Busy);
    QTest::keyRelease(f.window.get(), Qt::Key_Escape);
  }

  void CloseDuringADownloadStopsTheJobThenCloses() {
    WindowFixture& f = *fixture_;
    WhenReady close([this] { return !server_.Requests().empty(); }, [&f] { f.window->close(); });
    RunJobOverTwoStalledAddresses();
    QCOMPARE(int(DialogScript::Shown().size()), 1);
    QCOMPARE(DialogScript::Shown()[0].text, QStringLiteral("変換を中断しました"));
    QCOMPARE(f.model->LastOutcome, JobOutcome::kAborted);
    QTRY_VERIFY(!f.window->isVisible());
  }

  // The job is done and pauses before it gives the window back: the close waits for that.
  void CloseInThePauseAtTheEndClosesAfterIt() {
    WindowFixture& f = *fixture_;
    f.model->AddItem(FromQ(f.WriteHtml(QStringLiteral("a.html"), "<p>done")));
    f.window->Refresh();
    QGuiApplication::clipboard()->clear();
    WhenReady close([&f] { return f.platform->Pausing(); }, [&f] { f.window->close(); });
    QTest::mouseClick(f.Find<QPushButton>("ConvBtn"), Qt::LeftButton);
    QCOMPARE(f.model->LastOutcome, JobOutcome::kDone);
    QVERIFY(DialogScript::Shown().empty());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\r\ndone\r\n"));
    QTRY_VERIFY(!f.window->isVisible());
  }

  // Holding Esc to stop a job goes on into the box that says it stopped: the repeats of a
  // key held from before the box opened, and its release, must not answer the box. Repeats
  // come flagged, as presses of a key that is down, or as release-press pairs of one moment.
  void KeysHeldFromBeforeDoNotAnswerTheMessageBox() {
    WindowFixture& f = *fixture_;
    DialogScript::Stop();  // a real box
    auto send = [](QWidget* target, QEvent::Type type, int key, ulong time, bool repeat = false) {
      QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
      event.setTimestamp(time);
      QApplication::sendEvent(target, &event);
    };
    send(f.window.get(), QEvent::KeyPress, Qt::Key_Space, 1000);  // held down before the box
    bool stayedOpen = false;
    QTimer::singleShot(0, this, [&stayedOpen, send] {
      QWidget* box = QApplication::activeModalWidget();
      QVERIFY(box);
      QWidget* target = box->focusWidget() ? box->focusWidget() : box;
      send(target, QEvent::KeyPress, Qt::Key_Escape, 2000, true);  // flagged
      send(target, QEvent::KeyPress, Qt::Key_Return, 2010, true);
      send(target, QEvent::KeyPress, Qt::Key_Space, 2040);  // a key that is down
      send(target, QEvent::KeyRelease, Qt::Key_Space, 2080);
      send(target, QEvent::KeyPress, Qt::Key_Space, 2080);  // a pair of one moment
      send(target, QEvent::KeyRelease, Qt::Key_Escape, 2100);
      send(target, QEvent::KeyPress, Qt::Key_Escape, 2101);
      stayedOpen = box->isVisible();
      send(target, QEvent::KeyRelease, Qt::Key_Escape, 2200);
      send(target, QEvent::KeyPress, Qt::Key_Escape, 3000);  // pressed anew: it answers
    });
    ShowMessageBox(f.window.get(), QStringLiteral("確認"), QStringLiteral("変換を中断しました"), MessageIcon::kNone,
                   MessageButtons::kOk);
    DialogScript::Start();
    QVERIFY(stayedOpen);
    QVERIFY(!QApplication::activeModalWidget());
  }

 private:
  void RunJobOverTwoStalledAddresses() {
    WindowFixture& f = *fixture_;
    CannedResponse stalled;
    stalled.Body = "<p>never complete</p>";
    stalled.Stall = true;
    server_.Serve("/slow1.html", stalled);
    server_.Serve("/slow2.html", stalled);
    f.model->AddItem(FromUtf8(server_.Url("/slow1.html")));
    f.model->AddItem(FromUtf8(server_.Url("/slow2.html")));
    f.window->Refresh();
    QTest::mouseClick(f.Find<QPushButton>("ConvBtn"), Qt::LeftButton);
  }

  DownloadOptions saved_;
  HttpTestServer server_;
  std::unique_ptr<WindowFixture> fixture_;
};

}  // namespace

std::unique_ptr<QObject> NewJobStopTest() { return std::make_unique<JobStopTest>(); }

}  // namespace quillet::gui::testing

#include "job_stop_test.moc"
