#include "app/console_platform.h"

#include <unistd.h>

#include "app/spawn.h"
#include "app/trash.h"
#include "engine/download.h"
#include "util/utf.h"

namespace quillet {
namespace {

// Text for a Linux stream: CR LF and lone CR become LF.
std::string ToStreamText(TextView text) {
  Text unix;
  unix.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      unix += u'\n';
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      unix += text[i];
    }
  }
  return ToUtf8(unix);
}

}  // namespace

MessageAnswer ConsolePlatform::ShowMessage(TextView caption, TextView text, MessageIcon, MessageButtons buttons) {
  std::string line = ToStreamText(Text(caption) + u": " + Text(text));
  std::fprintf(err_, "%s\n", line.c_str());
  if (buttons == MessageButtons::kOk) return MessageAnswer::kOk;
  if (!in_ || !isatty(fileno(in_))) return MessageAnswer::kCancel;
  std::fprintf(err_, "[y/N] ");
  std::fflush(err_);
  char answer[16] = {};
  if (!std::fgets(answer, sizeof answer, in_)) return MessageAnswer::kCancel;
  return (answer[0] == 'y' || answer[0] == 'Y') ? MessageAnswer::kOk : MessageAnswer::kCancel;
}

void ConsolePlatform::SetClipboardText(TextView text) {
  std::string bytes = ToStreamText(text);
  std::fwrite(bytes.data(), 1, bytes.size(), out_);
  std::fflush(out_);
}

bool ConsolePlatform::ClipboardText(Text&) { return false; }

void ConsolePlatform::PlaySound(TextView soundFile) {
  // The first audio player found plays the file, detached; a failure is not reported.
  for (const char* player : {"pw-play", "paplay", "aplay"}) {
    if (FindProgram(player).empty()) continue;
    StartDetached({player, AsFileArgument(ToUtf8(soundFile))});
    return;
  }
}

bool ConsolePlatform::OpenInApplication(TextView application, TextView path) {
  // Started directly, without a shell, so the output path cannot change what runs: it is one
  // argument whatever it holds.
  return StartDetached({ToUtf8(application), AsFileArgument(ToUtf8(path))});
}

void ConsolePlatform::MoveToTrash(const std::vector<Text>& paths) {
  // A file that cannot be moved stays where it is: never deleted for good instead.
  for (const Text& path : paths) TrashFile(ToUtf8(path));
}

bool ConsolePlatform::IsConnected() { return InternetGetConnectedState(); }

}  // namespace quillet
