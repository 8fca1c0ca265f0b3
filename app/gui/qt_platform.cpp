#include "app/gui/qt_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWidget>

#include "app/gui/binder.h"
#include "app/gui/dialogs.h"
#include "app/gui/held_keys.h"
#include "load/download.h"

namespace quillet::gui {
namespace {

bool IsKeyInput(QEvent::Type type) {
  return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

bool IsMouseInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

}  // namespace

QtPlatform* QtPlatform::current_ = nullptr;

QtPlatform::QtPlatform() {
  qApp->installEventFilter(this);
  FollowKeys();  // ahead of this filter, which discards keys during a job
  current_ = this;
  LoaderDownloadOptions().WhileWaiting = &QtPlatform::WhileDownloading;
}

QtPlatform::~QtPlatform() {
  LoaderDownloadOptions().WhileWaiting = nullptr;
  if (current_ == this) current_ = nullptr;
  if (qApp) qApp->removeEventFilter(this);
  while (busyCursors_ > 0) SetBusyCursor(false);
}

bool QtPlatform::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) escapeDown_ = type == QEvent::KeyPress;
  }
  if (discard_ != Discard::kNothing && watched->isWidgetType()) {
    if (IsKeyInput(type)) return true;
    if (discard_ == Discard::kKeysAndMouse && IsMouseInput(type)) return true;
  }
  return QObject::eventFilter(watched, event);
}

MessageAnswer QtPlatform::ShowMessage(TextView caption, TextView text, MessageIcon icon, MessageButtons buttons) {
  // A box shown while the job holds the wait cursor shows the normal one.
  const bool busy = busyCursors_ > 0;
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const MessageAnswer answer = ShowMessageBox(window_, ToQ(caption), ToQ(text), icon, buttons);
  if (busy) QApplication::restoreOverrideCursor();
  return answer;
}

// The text goes to the clipboard as it is, lines ended by CR LF, as other programs of the
// desktop get it from a copy on a Windows machine's clipboard.
void QtPlatform::SetClipboardText(TextView text) { QGuiApplication::clipboard()->setText(ToQ(text)); }

bool QtPlatform::ClipboardText(Text& text) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return false;
  text = FromQ(data->text());
  return true;
}

void QtPlatform::ProcessMessages() { QCoreApplication::processEvents(); }

bool QtPlatform::EscapeHeld() {
  return stopRequested_ || (escapeDown_ && window_ && QApplication::activeWindow() == window_->window());
}

// The job discards the input that queued up when it stops and when it ends: the stop it
// answered is done with.
void QtPlatform::FlushInput(bool keysOnly) {
  discard_ = keysOnly ? Discard::kKeys : Discard::kKeysAndMouse;
  QCoreApplication::processEvents();
  discard_ = Discard::kNothing;
  escapeDown_ = false;
  stopRequested_ = false;
}

bool QtPlatform::WhileDownloading() {
  QtPlatform* platform = current_;
  if (!platform) return true;
  // The event filter sees Esc before it discards the key.
  const Discard before = platform->discard_;
  platform->discard_ = Discard::kKeysAndMouse;
  QCoreApplication::processEvents();
  platform->discard_ = before;
  return !platform->EscapeHeld();
}

void QtPlatform::SetBusyCursor(bool busy) {
  if (busy) {
    ++busyCursors_;
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (busyCursors_ > 0) {
    --busyCursors_;
    QApplication::restoreOverrideCursor();
  }
}

void QtPlatform::ShowStatus(TextView text) {
  if (statusSink_) statusSink_(ToQ(text));
}

void QtPlatform::Pause(int milliseconds) {
  const QScopedValueRollback pausing(pausing_, true);
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(int(milliseconds - clock.elapsed()), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
}

void QtPlatform::PaintOnly() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace quillet::gui
