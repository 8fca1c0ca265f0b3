// The desktop services of the window: Qt message boxes and clipboard, Esc noticed through an
// event filter, queued input discarded, the wait cursor, pauses that keep the window painted.
// Sounds, applications and the trash are started as the unattended run starts them.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "app/desktop/console_platform.h"
#include "job/platform.h"

class QWidget;

namespace quillet::gui {

class QtPlatform : public QObject, public Platform {
 public:
  QtPlatform();
  ~QtPlatform() override;

  // The main window: owner of the message boxes, the window Esc must be pressed in.
  void SetWindow(QWidget* window) { window_ = window; }
  // Shows a status text and repaints the status bar at once.
  void SetStatusSink(std::function<void(const QString&)> sink) { statusSink_ = std::move(sink); }

  MessageAnswer ShowMessage(TextView caption, TextView text, MessageIcon icon, MessageButtons buttons) override;
  void SetClipboardText(TextView text) override;
  bool ClipboardText(Text& text) override;
  void ProcessMessages() override;
  bool EscapeHeld() override;
  void FlushInput(bool keysOnly) override;
  void SetBusyCursor(bool busy) override;
  void ShowStatus(TextView text) override;
  void Pause(int milliseconds) override;
  void KeepPainted() override { PaintOnly(); }
  void PlaySound(TextView soundFile) override { services_.PlaySound(soundFile); }
  bool OpenInApplication(TextView application, TextView path) override {
    return services_.OpenInApplication(application, path);
  }
  void MoveToTrash(const std::vector<Text>& paths) override { services_.MoveToTrash(paths); }
  bool IsConnected() override { return services_.IsConnected(); }

  // Asks the running job to stop as a held Esc does (the window was closed during the job).
  // The request holds until the job has stopped.
  void RequestStop() { stopRequested_ = true; }
  // True during the pause at the end of a successful job.
  bool Pausing() const { return pausing_; }

  // Paints pending window updates without taking any user input: for long work inside a job
  // that does not wait (a folder search), so that the window never looks dead.
  static void PaintOnly();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Discard { kNothing, kKeys, kKeysAndMouse };

  // The download's waiting hook: keeps the window painted, notices Esc (other input is
  // discarded: the job must not change under the transfer) and a close of the window; false
  // stops the transfer.
  static bool WhileDownloading();
  static QtPlatform* current_;

  ConsolePlatform services_;
  QPointer<QWidget> window_;
  std::function<void(const QString&)> statusSink_;
  bool escapeDown_ = false;
  bool stopRequested_ = false;
  bool pausing_ = false;
  Discard discard_ = Discard::kNothing;
  int busyCursors_ = 0;
};

}  // namespace quillet::gui
