// A Platform for tests: records every call and answers from a script.
#pragma once

#include <deque>
#include <vector>

#include "job/platform.h"

namespace quillet {

class FakePlatform : public Platform {
 public:
  struct Message {
    Text caption, text;
    MessageIcon icon;
    MessageButtons buttons;
  };
  struct OpenedFile {
    Text application, path;
  };

  // --- What the code under test did ---
  std::vector<Message> messages;
  std::vector<Text> statusTexts;
  std::vector<Text> soundsPlayed;
  std::vector<OpenedFile> opened;
  std::vector<std::vector<Text>> trashed;  // one entry per call
  std::vector<bool> busyCursor;            // each SetBusyCursor argument
  std::vector<bool> flushes;               // each FlushInput keysOnly argument
  std::vector<int> pauses;                 // milliseconds
  int processMessagesCalls = 0;
  int keepPaintedCalls = 0;

  // --- The script ---
  std::deque<MessageAnswer> answers;  // answered in turn; kOk once it is empty
  std::deque<bool> escapeHeld;        // EscapeHeld answers in turn; false once it is empty
  bool hasClipboardText = false;
  Text clipboard;
  bool openSucceeds = true;
  bool connected = true;

  MessageAnswer ShowMessage(TextView caption, TextView text, MessageIcon icon, MessageButtons buttons) override {
    messages.push_back({Text(caption), Text(text), icon, buttons});
    return Next(answers, MessageAnswer::kOk);
  }
  void SetClipboardText(TextView text) override {
    clipboard = text;
    hasClipboardText = true;
  }
  bool ClipboardText(Text& text) override {
    if (hasClipboardText) text = clipboard;
    return hasClipboardText;
  }
  void ProcessMessages() override { ++processMessagesCalls; }
  bool EscapeHeld() override { return Next(escapeHeld, false); }
  void FlushInput(bool keysOnly) override { flushes.push_back(keysOnly); }
  void SetBusyCursor(bool busy) override { busyCursor.push_back(busy); }
  void ShowStatus(TextView text) override { statusTexts.emplace_back(text); }
  void Pause(int milliseconds) override { pauses.push_back(milliseconds); }
  void KeepPainted() override { ++keepPaintedCalls; }
  void PlaySound(TextView soundFile) override { soundsPlayed.emplace_back(soundFile); }
  bool OpenInApplication(TextView application, TextView path) override {
    opened.push_back({Text(application), Text(path)});
    return openSucceeds;
  }
  void MoveToTrash(const std::vector<Text>& paths) override { trashed.push_back(paths); }
  bool IsConnected() override { return connected; }

 private:
  template <class T>
  static T Next(std::deque<T>& script, T otherwise) {
    if (script.empty()) return otherwise;
    T next = script.front();
    script.pop_front();
    return next;
  }
};

}  // namespace quillet
