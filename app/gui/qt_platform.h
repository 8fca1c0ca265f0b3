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

  // Paints pending window updates without taking any user input: for long waits inside a job
  // (a download), so that the window never looks dead.
  static void PaintOnly();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Discard { kNothing, kKeys, kKeysAndMouse };

  ConsolePlatform services_;
  QPointer<QWidget> window_;
  std::function<void(const QString&)> statusSink_;
  bool escapeDown_ = false;
  Discard discard_ = Discard::kNothing;
  int busyCursors_ = 0;
};

}  // namespace quillet::gui
