#include "job/output_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "codec/codepage.h"
#include "job/naming.h"
#include "job/platform.h"
#include "util/text.h"
#include "util/utf.h"

namespace quillet {
namespace {

constexpr TextView kLineBreak = u"\r\n";
constexpr int kDefaultOutputCodePage = 932;
// Attempts at finding a free temporary name before giving up.
constexpr int kTemporaryNameTries = 100;

long SystemWrite(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

detail::WriteCall writeCall = SystemWrite;

int OutputEncoding(int codePage) { return IsOutputCodePage(codePage) ? codePage : kDefaultOutputCodePage; }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const long written = writeCall(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// A temporary file in `folder` ("" for the current one), created exclusively with the mode
// of any new file (0666 less the umask); -1 when none can be created. A job's workers create
// theirs at the same time.
int CreateTemporary(const std::string& folder, std::string& name) {
  static std::atomic<unsigned> counter = 0;
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    name = folder + ".quillet-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// A NUL would cut the name short for the system and write a different file.
bool IsUsablePath(TextView path) { return !path.empty() && path.find(u'\0') == TextView::npos; }

// Writes what `writeContent(fd)` writes into a new temporary file in `folder` and makes it
// reach the disk; the file's name, or empty when it could not be written (nothing is left).
template <class WriteContent>
std::string WriteTemporary(const std::string& folder, WriteContent writeContent) {
  std::string temporary;
  const int fd = CreateTemporary(folder, temporary);
  if (fd < 0) return {};
  const bool written = writeContent(fd) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (written && closed) return temporary;
  ::unlink(temporary.c_str());
  return {};
}

// Renames the complete temporary file to `target` in one step, or removes it.
bool PlaceTemporary(const std::string& temporary, const std::string& target) {
  if (std::rename(temporary.c_str(), target.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

// Puts what `writeContent(fd)` writes in place of the file `path` in one step. The data
// reach the disk before the rename, so a crash leaves either the old file or the complete
// new one.
template <class WriteContent>
bool ReplaceFile(TextView path, WriteContent writeContent) {
  if (!IsUsablePath(path)) return false;
  const std::string temporary = WriteTemporary(ToUtf8(FolderPart(path)), writeContent);
  return !temporary.empty() && PlaceTemporary(temporary, ToUtf8(path));
}

// Lines are encoded a block at a time, so that a large document needs neither its joined
// text nor all of its bytes at once. A block holds whole lines and so ends with CR LF, which
// leaves every encoder in its initial state (ISO-2022-JP back in ASCII): the blocks' bytes
// are exactly those of the whole text.
constexpr size_t kBlockUnits = 64 * 1024;

// Calls `put` with the bytes of the lines, each ended by CR LF, in `codePage`, block by
// block; false as soon as `put` fails. No lines give the byte-order mark alone.
template <class Put>
bool EncodeLines(const StringList& lines, int codePage, Put put) {
  // EncodeText starts every block with the code page's byte-order mark; only the first keeps it.
  const size_t markLength = EncodeText(u"", codePage).size();
  bool first = true;
  Text block;
  auto encode = [&](TextView text) {
    const std::string bytes = EncodeText(text, codePage);
    const size_t skip = first ? 0 : markLength;
    first = false;
    return put(std::string_view(bytes).substr(skip));
  };
  auto flush = [&] {
    const bool written = encode(block);
    block.clear();
    return written;
  };
  // A long line goes in pieces of its own, without a copy into the block, except in
  // ISO-2022-JP, whose escapes a cut would change. No piece ends between the halves of a
  // surrogate pair, and every other encoder keeps no state from one piece to the next.
  const bool cutsLongLines = codePage != 50220;
  for (const Text& line : lines) {
    TextView rest(line);
    if (cutsLongLines && rest.size() >= kBlockUnits) {
      if (!block.empty() && !flush()) return false;
      while (rest.size() > kBlockUnits) {
        const size_t cut = IsHighSurrogate(rest[kBlockUnits - 1]) ? kBlockUnits - 1 : kBlockUnits;
        if (!encode(rest.substr(0, cut))) return false;
        rest.remove_prefix(cut);
      }
    }
    block += rest;
    block += kLineBreak;
    if (block.size() >= kBlockUnits && !flush()) return false;
  }
  // The last lines; without any lines, the byte-order mark alone.
  return (block.empty() && !first) || flush();
}

}  // namespace

StringList AsWritten(const StringList& lines, int outputCodePage) {
  const int codePage = OutputEncoding(outputCodePage);
  StringList read;
  read.reserve(lines.size());
  for (const Text& line : lines) read.push_back(DecodeBytes(EncodeText(line, codePage), codePage));
  return read;
}

Text ClipboardText(const StringList& lines) {
  size_t size = 0;
  for (const Text& line : lines) size += line.size() + kLineBreak.size();
  Text text;
  text.reserve(size);
  for (const Text& line : lines) {
    text += line;
    text += kLineBreak;
  }
  return text;
}

void Platform::SetClipboardLines(const StringList& lines) { SetClipboardText(quillet::ClipboardText(lines)); }

bool WriteOutput(const Converter& cv, TextView path) {
  const int codePage = OutputEncoding(cv.OutputCodePage);
  return ReplaceFile(path, [&](int fd) {
    return EncodeLines(cv.OutLines, codePage, [&](std::string_view bytes) { return WriteAll(fd, bytes); });
  });
}

PendingOutput PendingOutput::Write(const StringList& lines, int outputCodePage, TextView folder) {
  const int codePage = OutputEncoding(outputCodePage);
  PendingOutput output;
  output.folder_ = folder;
  if (folder.find(u'\0') != TextView::npos) return output;
  output.temporary_ = WriteTemporary(ToUtf8(folder), [&](int fd) {
    return EncodeLines(lines, codePage, [&](std::string_view bytes) { return WriteAll(fd, bytes); });
  });
  return output;
}

PendingOutput::PendingOutput(PendingOutput&& other) noexcept
    : folder_(std::move(other.folder_)), temporary_(std::exchange(other.temporary_, {})) {}

PendingOutput& PendingOutput::operator=(PendingOutput&& other) noexcept {
  if (this != &other) {
    Discard();
    folder_ = std::move(other.folder_);
    temporary_ = std::exchange(other.temporary_, {});
  }
  return *this;
}

PendingOutput::~PendingOutput() { Discard(); }

bool PendingOutput::Place(TextView path) {
  const std::string temporary = std::exchange(temporary_, {});
  if (temporary.empty()) return false;
  if (!IsUsablePath(path) || FolderPart(path) != folder_) {
    ::unlink(temporary.c_str());
    return false;
  }
  return PlaceTemporary(temporary, ToUtf8(path));
}

void PendingOutput::Discard() {
  if (!temporary_.empty()) ::unlink(std::exchange(temporary_, {}).c_str());
}

namespace detail {

WriteCall SetWriteCall(WriteCall call) {
  const WriteCall previous = writeCall;
  writeCall = call ? call : SystemWrite;
  return previous;
}

}  // namespace detail
}  // namespace quillet
