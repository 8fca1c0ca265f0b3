// The freedesktop.org trash layout.
//
// A file goes to the home trash, $XDG_DATA_HOME/Trash (by default ~/.local/share/Trash): its
// description info/NAME.trashinfo is created first, holding the original path and the time
// of deletion, then the file is renamed to files/NAME. A file on another file system goes to
// the trash at the top folder of its mount, $topdir/.Trash-$uid, whose descriptions hold the
// path relative to $topdir.
#include "app/desktop/trash.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>

namespace quillet {
namespace {

constexpr std::string_view kInfoExtension = ".trashinfo";

enum class MoveResult { kMoved, kOtherDevice, kFailed };

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinedPath(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (IsAbsolute(home)) return home;
  const passwd* user = ::getpwuid(::getuid());
  return user && IsAbsolute(user->pw_dir) ? user->pw_dir : "";
}

std::string HomeTrashFolder() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (IsAbsolute(dataHome)) return std::string(dataHome) + "/Trash";
  const std::string home = HomeFolder();
  return home.empty() ? "" : home + "/.local/share/Trash";
}

// mkdir that accepts a folder that is already there.
bool MakeFolder(const std::string& path) {
  struct stat info {};
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeFolderWithParents(const std::string& path) {
  if (path == "/" || MakeFolder(path)) return true;
  return errno == ENOENT && MakeFolderWithParents(ParentOf(path)) && MakeFolder(path);
}

bool MakeTrashLayout(const std::string& trash) {
  return MakeFolder(trash + "/files") && MakeFolder(trash + "/info");
}

// The top folder of the mount that holds `folder`: the last folder on the way up that is on
// the same device.
std::string MountTopOf(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return {};
  const dev_t device = info.st_dev;
  std::string top = folder;
  while (top != "/") {
    const std::string up = ParentOf(top);
    if (::stat(up.c_str(), &info) != 0 || info.st_dev != device) break;
    top = up;
  }
  return top;
}

// The trash of the mount at `top`. Other users may write there (a shared disk), so a trash
// folder that is a symbolic link or belongs to someone else is not used.
std::string MountTrashFolder(const std::string& top) {
  const std::string trash = JoinedPath(top, ".Trash-" + std::to_string(::getuid()));
  struct stat info {};
  if (::mkdir(trash.c_str(), 0700) != 0 && errno != EEXIST) return {};
  if (::lstat(trash.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) return {};
  return trash;
}

// Unreserved characters and "/" stay, every other byte becomes %XX.
std::string PercentEncoded(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool keep = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                      byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
    if (keep) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

std::string LocalTimeText(std::time_t when) {
  std::tm local {};
  char text[32] = {};
  if (!::localtime_r(&when, &local) || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local) == 0) return {};
  return text;
}

std::string TrashInfoText(const std::string& pathField, std::time_t when) {
  return "[Trash Info]\nPath=" + PercentEncoded(pathField) + "\nDeletionDate=" + LocalTimeText(when) + "\n";
}

// The name inside the trash for the n-th try: NAME, NAME.2, NAME.3, ... cut so that the
// description's file name stays within the file system's limit (never inside a UTF-8 sequence).
std::string TrashName(const std::string& name, unsigned n) {
  const std::string suffix = n < 2 ? "" : "." + std::to_string(n);
  const size_t limit = NAME_MAX - kInfoExtension.size() - suffix.size();
  size_t cut = std::min(name.size(), limit);
  while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut) + suffix;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Creates info/NAME.trashinfo exclusively; false with errno set when it cannot (EEXIST:
// the name is taken). A description that cannot be written completely is removed again.
bool WriteDescription(const std::string& infoPath, const std::string& text) {
  const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, text);
  const int error = errno;
  const bool closed = ::close(fd) == 0;
  if (written && closed) return true;
  ::unlink(infoPath.c_str());
  errno = written ? EIO : error;
  return false;
}

// rename() that never replaces an entry of files/ (one left without its description would
// otherwise be lost). File systems without the flag get a check before the rename.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

MoveResult MoveInto(const std::string& trash, const std::string& file, const std::string& pathField) {
  const std::string info = TrashInfoText(pathField, std::time(nullptr));
  const std::string name = BaseNameOf(file);
  for (unsigned n = 1;; ++n) {
    const std::string candidate = TrashName(name, n);
    const std::string infoPath = trash + "/info/" + candidate + std::string(kInfoExtension);
    if (!WriteDescription(infoPath, info)) {
      if (errno == EEXIST) continue;
      return MoveResult::kFailed;
    }
    if (RenameWithoutReplacing(file, trash + "/files/" + candidate)) return MoveResult::kMoved;
    const int error = errno;
    ::unlink(infoPath.c_str());
    if (error == EEXIST) continue;
    return error == EXDEV ? MoveResult::kOtherDevice : MoveResult::kFailed;
  }
}

bool MoveToMountTrash(const std::string& file, const std::string& folder) {
  const std::string top = MountTopOf(folder);
  if (top.empty()) return false;
  const std::string trash = MountTrashFolder(top);
  if (trash.empty() || !MakeTrashLayout(trash)) return false;
  const std::string relative = file.substr(top == "/" ? 1 : top.size() + 1);
  return MoveInto(trash, file, relative) == MoveResult::kMoved;
}

// The real path of the file's folder and the file's own name (a symbolic link itself is
// trashed, not its target). Empty when the folder cannot be resolved.
std::string AbsolutePathOf(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::string name = BaseNameOf(path);
  if (name.empty() || name == "." || name == ".." || path == "/") return {};
  std::unique_ptr<char, decltype(&std::free)> folder(::realpath(ParentOf(path).c_str(), nullptr), &std::free);
  return folder ? JoinedPath(folder.get(), name) : "";
}

}  // namespace

bool TrashFile(const std::string& path) {
  // A NUL inside the name would cut it short and name another file.
  if (path.find('\0') != std::string::npos) return false;
  const std::string file = AbsolutePathOf(path);
  struct stat info {};
  if (file.empty() || ::lstat(file.c_str(), &info) != 0) return false;
  const std::string home = HomeTrashFolder();
  if (home.empty() || !MakeFolderWithParents(home) || !MakeTrashLayout(home)) return false;
  switch (MoveInto(home, file, file)) {
    case MoveResult::kMoved:
      return true;
    case MoveResult::kOtherDevice:
      return MoveToMountTrash(file, ParentOf(file));
    case MoveResult::kFailed:
      return false;
  }
  return false;
}

}  // namespace quillet
