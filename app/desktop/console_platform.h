// Platform services of the unattended run: no window, no display.
// Messages go to standard error, the "clipboard" is standard output, a confirmation is asked
// on the terminal (Cancel when standard input is not one), the input item "-" is read from
// standard input, and the job's status texts feed an optional progress line.
#pragma once

#include <cstdio>
#include <string>

#include "app/desktop/progress_line.h"
#include "job/platform.h"

namespace quillet {

class ConsolePlatform : public Platform {
 public:
  explicit ConsolePlatform(std::FILE* out = stdout, std::FILE* err = stderr, std::FILE* in = stdin)
      : out_(out), err_(err), in_(in) {}

  MessageAnswer ShowMessage(TextView caption, TextView text, MessageIcon icon, MessageButtons buttons) override;
  void SetClipboardText(TextView text) override;
  // Each line goes out as it is converted: a large output needs no joined copy.
  void SetClipboardLines(const StringList& lines) override;
  bool ClipboardText(Text& text) override;
  void ProcessMessages() override {}
  bool EscapeHeld() override { return false; }
  void FlushInput(bool) override {}
  void SetBusyCursor(bool) override {}
  void ShowStatus(TextView text) override;
  // The pause exists to let a window show its final status; without one it only delays the exit.
  void Pause(int) override {}
  void PlaySound(TextView soundFile) override;
  bool OpenInApplication(TextView application, TextView path) override;
  void MoveToTrash(const std::vector<Text>& paths) override;
  bool IsConnected() override;
  // Refuses a terminal: a document is piped or redirected, never typed.
  bool ReadStandardInput(std::string& bytes) override;

  // The job's progress goes to `line` from now on (nullptr: nowhere). The line is blanked
  // before every message and every output on standard output.
  void SetProgressLine(ProgressLine* line) { progress_ = line; }

 private:
  std::FILE* out_;
  std::FILE* err_;
  std::FILE* in_;
  ProgressLine* progress_ = nullptr;

  void ClearProgress() {
    if (progress_) progress_->Clear();
  }
};

}  // namespace quillet
