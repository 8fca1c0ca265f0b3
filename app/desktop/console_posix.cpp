// The console on POSIX: file descriptors, the terminal's window size, and streams that
// take UTF-8 with LF line ends.
#include "app/desktop/console.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <string_view>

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

}  // namespace

void PrepareConsoleProcess() { std::signal(SIGXFSZ, SIG_IGN); }

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)); }

int TerminalColumns(std::FILE* stream) {
  winsize size{};
  return ::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

long long RegularFileSize(std::FILE* stream) {
  struct stat status {};
  const bool regular = ::fstat(::fileno(stream), &status) == 0 && S_ISREG(status.st_mode);
  return regular ? static_cast<long long>(status.st_size) : -1;
}

std::string StreamText(TextView text) {
  std::string bytes;
  StreamBlocks blocks([&](std::string_view block) { bytes += block; });
  blocks.Add(text);
  blocks.Flush();
  return bytes;
}

void WriteStreamText(std::FILE* stream, TextView text) {
  StreamBlocks blocks([&](std::string_view block) { std::fwrite(block.data(), 1, block.size(), stream); });
  blocks.Add(text);
  blocks.Flush();
  std::fflush(stream);
}

void WriteStreamLines(std::FILE* stream, const StringList& lines) {
  StreamBlocks blocks([&](std::string_view block) { std::fwrite(block.data(), 1, block.size(), stream); });
  for (const Text& line : lines) {
    blocks.Add(line);
    blocks.AddLineEnd();
  }
  blocks.Flush();
  std::fflush(stream);
}

}  // namespace quillet
