#include "app/desktop/console_platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "app/desktop/spawn.h"
#include "app/desktop/trash.h"
#include "load/download.h"
#include "util/text_scan.h"
#include "util/utf.h"

namespace quillet {
namespace {

// A Linux stream takes UTF-8 with LF line ends: CR LF and a lone CR become LF. The text is
// converted a block at a time, so that a large one needs no converted copy of its own.
constexpr size_t kBlockBytes = 64 * 1024;
// The longest piece converted in one step: a text without CR still goes out in blocks.
constexpr size_t kPieceUnits = 16 * 1024;

// The units before the first CR, at most kPieceUnits of them, never ending between the two
// halves of a surrogate pair (each half alone would become U+FFFD).
size_t PieceLength(TextView text) {
  const size_t limit = std::min(text.size(), kPieceUnits);
  const size_t length = std::min(FindUnit(text.substr(0, limit), 0, u'\r'), limit);
  return length == kPieceUnits && IsHighSurrogate(text[length - 1]) ? length - 1 : length;
}

// Gathers the stream bytes of texts and hands them to `put` in blocks of about kBlockBytes.
template <class Put>
class StreamBlocks {
 public:
  explicit StreamBlocks(Put put) : put_(put), block_(new char[kCapacity]) {}

  void Add(TextView text) {
    while (!text.empty()) {
      const size_t length = PieceLength(text);
      if (used_ + MaxUtf8Length(length) + 1 > kCapacity) Flush();
      used_ += WriteUtf8(text.substr(0, length), block_.get() + used_);
      text.remove_prefix(length);
      if (!text.empty() && text.front() == u'\r') {
        block_[used_++] = '\n';
        text.remove_prefix(text.starts_with(u"\r\n") ? 2 : 1);
      }
      if (used_ >= kBlockBytes) Flush();
    }
  }

  // The end of a line ended by CR LF.
  void AddLineEnd() {
    block_[used_++] = '\n';
    if (used_ >= kBlockBytes) Flush();
  }

  void Flush() {
    if (used_ > 0) put_(std::string_view(block_.get(), used_));
    used_ = 0;
  }

 private:
  // A block, and the longest piece with its line end after it.
  static constexpr size_t kCapacity = kBlockBytes + MaxUtf8Length(kPieceUnits) + 1;

  Put put_;
  std::unique_ptr<char[]> block_;
  size_t used_ = 0;
};

std::string ToStreamText(TextView text) {
  std::string bytes;
  StreamBlocks blocks([&](std::string_view block) { bytes += block; });
  blocks.Add(text);
  blocks.Flush();
  return bytes;
}

}  // namespace

MessageAnswer ConsolePlatform::ShowMessage(TextView caption, TextView text, MessageIcon, MessageButtons buttons) {
  ClearProgress();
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
  ClearProgress();
  StreamBlocks blocks([&](std::string_view block) { std::fwrite(block.data(), 1, block.size(), out_); });
  blocks.Add(text);
  blocks.Flush();
  std::fflush(out_);
}

void ConsolePlatform::SetClipboardLines(const StringList& lines) {
  ClearProgress();
  StreamBlocks blocks([&](std::string_view block) { std::fwrite(block.data(), 1, block.size(), out_); });
  for (const Text& line : lines) {
    blocks.Add(line);
    blocks.AddLineEnd();
  }
  blocks.Flush();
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

void ConsolePlatform::ShowStatus(TextView text) {
  if (progress_) progress_->Status(text);
}

// Reads straight into the text's own memory: a redirected file in one call at its size,
// a pipe in steps that double, so a large document is not copied block by block.
bool ConsolePlatform::ReadStandardInput(std::string& bytes) {
  if (!in_ || isatty(fileno(in_))) return false;
  struct stat status {};
  const bool regular = fstat(fileno(in_), &status) == 0 && S_ISREG(status.st_mode);
  size_t capacity = regular ? size_t(status.st_size) + 1 : kBlockBytes;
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
