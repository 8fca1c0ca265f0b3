// Every service of the desktop that the window logic and the job call, behind one interface.
// Three implementations: the unattended run (console_platform), a scripted fake for the tests,
// and the Qt window's.
#pragma once

#include <string>
#include <vector>

#include "util/string_list.h"
#include "util/text.h"

namespace quillet {

enum class MessageIcon { kNone, kWarning, kError, kInformation };
enum class MessageButtons { kOk, kOkCancel };
enum class MessageAnswer { kOk, kCancel };

class Platform {
 public:
  virtual ~Platform() = default;

  // A modal message box; the answer is kCancel when the box was closed any other way.
  virtual MessageAnswer ShowMessage(TextView caption, TextView text, MessageIcon icon,
                                    MessageButtons buttons) = 0;
  // Puts Unicode text on the clipboard.
  virtual void SetClipboardText(TextView text) = 0;
  // Puts the lines on the clipboard, each ended by CR LF: the text ClipboardText makes of
  // them, which is what this does unless a platform can take the lines one at a time.
  virtual void SetClipboardLines(const StringList& lines);
  // Text on the clipboard, and whether there is any.
  virtual bool ClipboardText(Text& text) = 0;
  // Lets the window handle its pending messages once.
  virtual void ProcessMessages() = 0;
  // True when the user asks the job to stop: Esc is held down now while the main window is
  // the active window (a window closed during the job asks the same). The window also ends
  // a download it waits for when this turns true.
  virtual bool EscapeHeld() = 0;
  // Discards queued keyboard input, and mouse input too unless keysOnly.
  virtual void FlushInput(bool keysOnly) = 0;
  // The hourglass cursor on or off.
  virtual void SetBusyCursor(bool busy) = 0;
  // Shows a new status text at once.
  virtual void ShowStatus(TextView text) = 0;
  // Repaints the window without taking any user input, during long work that does not wait
  // (a folder search): the window never looks dead. Nothing to do without a window.
  virtual void KeepPainted() {}
  // Waits, keeping the window painted.
  virtual void Pause(int milliseconds) = 0;
  // Plays a sound file without waiting; failures are ignored.
  virtual void PlaySound(TextView soundFile) = 0;
  // Starts `application` with `path` as its one argument; false when it cannot be started.
  virtual bool OpenInApplication(TextView application, TextView path) = 0;
  // Moves files to the trash; the result is not examined by the job.
  virtual void MoveToTrash(const std::vector<Text>& paths) = 0;
  // Whether the machine has a network connection besides loopback.
  virtual bool IsConnected() = 0;
  // The whole of the document piped to the program, for the input item "-"; false when
  // there is none to read (a window has no standard input to offer).
  virtual bool ReadStandardInput(std::string& /*bytes*/) { return false; }
};

}  // namespace quillet
