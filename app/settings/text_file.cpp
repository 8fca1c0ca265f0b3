// Reading and writing settings and list files with POSIX calls: reading refuses anything
// but a regular file of sane size, writing replaces the target only with a complete file.
#include "app/settings/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "codec/codepage.h"
#include "util/utf.h"

namespace quillet {

namespace {

constexpr int kUtf8CodePage = 65001;
constexpr int kShiftJisCodePage = 932;

// Closes a descriptor when the scope ends; -1 holds nothing.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  int Close() {
    const int result = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

bool HasByteOrderMark(std::string_view bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

// Strict UTF-8: no overlong forms, no encoded surrogates, nothing above U+10FFFF, no
// sequence cut short. Shift_JIS text practically never passes this test.
bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i++]);
    if (lead < 0x80) continue;
    size_t continuations;
    unsigned char secondLow = 0x80, secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      continuations = 2;
      if (lead == 0xE0) secondLow = 0xA0;
      if (lead == 0xED) secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      continuations = 3;
      if (lead == 0xF0) secondLow = 0x90;
      if (lead == 0xF4) secondHigh = 0x8F;
    } else {
      return false;
    }
    if (bytes.size() - i < continuations) return false;
    const auto second = static_cast<unsigned char>(bytes[i]);
    if (second < secondLow || second > secondHigh) return false;
    for (size_t k = 1; k < continuations; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if (next < 0x80 || next > 0xBF) return false;
    }
    i += continuations;
  }
  return true;
}

// The whole file, or nothing. O_NONBLOCK keeps a named pipe from stalling the open; the
// type test then refuses it, as well as devices and folders.
std::optional<std::string> ReadRegularFile(const std::string& native) {
  Descriptor file(::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxTextFileBytes) return std::nullopt;
  std::string bytes;
  bytes.reserve(static_cast<size_t>(info.st_size));
  char block[65536];
  for (;;) {
    const ssize_t got = ::read(file.Get(), block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    bytes.append(block, static_cast<size_t>(got));
    // The file may grow while it is read.
    if (bytes.size() > kMaxTextFileBytes) return std::nullopt;
  }
  return bytes;
}

// Writing goes through a symbolic link, so that a linked settings file stays linked; a link
// that leads nowhere is replaced like a missing file.
std::string WriteTarget(const std::string& native) {
  struct stat info {};
  if (::lstat(native.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return native;
  const std::unique_ptr<char, void (*)(void*)> resolved(::realpath(native.c_str(), nullptr), std::free);
  return resolved ? std::string(resolved.get()) : native;
}

std::string FolderOf(const std::string& native) {
  const size_t slash = native.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : native.substr(0, slash);
}

// A hidden, unique name beside the target. The base name is shortened so that the
// temporary name stays within the file-name limit whenever the target's own name does.
std::string TemporaryName(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = target.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, 200);
  return folder + "." + base + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
}

// Creates the temporary file exclusively (never opening someone else's file); the mode
// 0666 is narrowed by the user's umask like any new file's.
int CreateTemporary(const std::string& target, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TemporaryName(target);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

std::error_code WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return LastError();
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return {};
}

// An existing file keeps its permission bits rather than taking those of a new file.
std::error_code KeepPermissions(int fd, const std::string& target) {
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) return {};
  if (::fchmod(fd, info.st_mode & 07777) != 0) return LastError();
  return {};
}

// Makes the rename itself durable; a failure here cannot undo the write and is ignored.
void SyncFolder(const std::string& folder) {
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.IsOpen()) ::fsync(dir.Get());
}

std::error_code FillTemporary(Descriptor& file, const std::string& target, std::string_view bytes) {
  if (std::error_code error = WriteAll(file.Get(), bytes)) return error;
  if (std::error_code error = KeepPermissions(file.Get(), target)) return error;
  if (::fsync(file.Get()) != 0) return LastError();
  if (file.Close() != 0) return LastError();
  return {};
}

}  // namespace

Text DecodeTextFile(std::string_view bytes) {
  if (HasByteOrderMark(bytes)) return DecodeDefault(bytes);
  return DecodeBytes(bytes, IsValidUtf8(bytes) ? kUtf8CodePage : kShiftJisCodePage);
}

std::optional<StringList> ReadTextLines(TextView path) {
  if (path.empty()) return std::nullopt;
  const std::optional<std::string> bytes = ReadRegularFile(ToUtf8(path));
  if (!bytes) return std::nullopt;
  return SplitLines(DecodeTextFile(*bytes));
}

std::error_code ReplaceFileContents(TextView path, std::string_view bytes) {
  if (path.empty()) return std::make_error_code(std::errc::invalid_argument);
  const std::string target = WriteTarget(ToUtf8(path));
  std::string temporary;
  Descriptor file(CreateTemporary(target, temporary));
  if (!file.IsOpen()) return LastError();
  std::error_code error = FillTemporary(file, target, bytes);
  if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) error = LastError();
  if (error) {
    ::unlink(temporary.c_str());
    return error;
  }
  SyncFolder(FolderOf(target));
  return {};
}

bool WriteTextLines(TextView path, const StringList& lines, std::error_code* error) {
  Text text;
  for (const Text& line : lines) {
    text.append(line);
    text.append(u"\r\n");
  }
  const std::error_code result = ReplaceFileContents(path, EncodeText(text, kUtf8CodePage));
  if (error) *error = result;
  return !result;
}

}  // namespace quillet
