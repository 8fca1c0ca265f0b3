#include "app/desktop/console_platform.h"

#include <string>

#include "app/desktop/console.h"
#include "app/desktop/end_sound.h"
#include "app/desktop/open_with.h"
#include "app/desktop/trash.h"
#include "load/download.h"
#include "util/utf.h"

namespace quillet {
namespace {

// A redirected input of unknown size is read in steps that start at this size and double.
constexpr size_t kFirstReadBytes = 64 * 1024;

}  // namespace

MessageAnswer ConsolePlatform::ShowMessage(TextView caption, TextView text, MessageIcon, MessageButtons buttons) {
  ClearProgress();
  std::string line = StreamText(Text(caption) + u": " + Text(text));
  std::fprintf(err_, "%s\n", line.c_str());
  if (buttons == MessageButtons::kOk) return MessageAnswer::kOk;
  if (!in_ || !IsTerminal(in_)) return MessageAnswer::kCancel;
  std::fprintf(err_, "[y/N] ");
  std::fflush(err_);
  char answer[16] = {};
  if (!std::fgets(answer, sizeof answer, in_)) return MessageAnswer::kCancel;
  return (answer[0] == 'y' || answer[0] == 'Y') ? MessageAnswer::kOk : MessageAnswer::kCancel;
}

void ConsolePlatform::SetClipboardText(TextView text) {
  ClearProgress();
  WriteStreamText(out_, text);
}

void ConsolePlatform::SetClipboardLines(const StringList& lines) {
  ClearProgress();
  WriteStreamLines(out_, lines);
}

bool ConsolePlatform::ClipboardText(Text&) { return false; }

void ConsolePlatform::PlaySound(TextView soundFile) { PlayEndSound(soundFile); }

bool ConsolePlatform::OpenInApplication(TextView application, TextView path) {
  return OpenWithApplication(application, path);
}

void ConsolePlatform::MoveToTrash(const std::vector<Text>& paths) {
  // A file that cannot be moved stays where it is: never deleted for good instead.
  for (const Text& path : paths) TrashFile(ToUtf8(path));
}

bool ConsolePlatform::IsConnected() { return InternetGetConnectedState(); }

void ConsolePlatform::ShowStatus(TextView text) {
  if (progress_) progress_->Status(text);
}

// Reads straight into the text's own memory: a redirected file in one call at its size,
// a pipe in steps that double, so a large document is not copied block by block.
bool ConsolePlatform::ReadStandardInput(std::string& bytes) {
  if (!in_ || IsTerminal(in_)) return false;
  const long long size = RegularFileSize(in_);
  size_t capacity = size >= 0 ? size_t(size) + 1 : kFirstReadBytes;
  size_t used = 0;
  for (;; capacity *= 2) {
    bytes.resize(capacity);
    used += std::fread(bytes.data() + used, 1, capacity - used, in_);
    if (used < capacity) break;
  }
  bytes.resize(used);
  return !std::ferror(in_);
}

}  // namespace quillet
