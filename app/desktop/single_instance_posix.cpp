// One running Quillet per user, on POSIX.
//
// The lock is the file "Quillet_is_running.lock" in the user's runtime folder
// ($XDG_RUNTIME_DIR, else a private folder "quillet-<uid>" under $TMPDIR or /tmp), held with
// flock(): the kernel releases it when the process ends in any way, so a crashed instance
// never leaves a stale lock. A second instance asks the first one to come to the front over
// the local socket "Quillet_is_running.socket" in the same folder, and gives up.
//
// No lock is made when $XDG_RUNTIME_DIR is not usable and the folder under the temporary
// folder exists but is not a folder of this user with mode 0700 (another user may have put
// it there in a shared /tmp), or when the lock file cannot be opened or locked.
#include "app/desktop/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace quillet {
namespace {

constexpr char kInstanceName[] = "Quillet_is_running";
constexpr char kActivateRequest[] = "activate\n";

int Fd(SystemHandle handle) { return static_cast<int>(handle); }

std::string SocketPath(const std::string& folder) { return folder + "/" + kInstanceName + ".socket"; }

bool IsAbsoluteFolder(const char* path) {
  struct stat info {};
  return path && path[0] == '/' && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

std::string SystemError(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// The folder "quillet-<uid>" under the temporary folder, created private. One that already
// exists is used only when it is a real folder of this user that nobody else can enter.
std::string PrivateTempFolder(std::string& problem) {
  const char* temp = std::getenv("TMPDIR");
  const std::string base = temp && temp[0] == '/' ? temp : "/tmp";
  const std::string folder = base + "/quillet-" + std::to_string(::getuid());
  if (::mkdir(folder.c_str(), 0700) == 0) {
    ::chmod(folder.c_str(), 0700);  // whatever the umask took away
  } else if (errno != EEXIST) {
    problem = SystemError(folder, errno);
    return {};
  }
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
      (info.st_mode & 07777) != 0700) {
    problem = folder + " is not a private folder of this user";
    return {};
  }
  return folder;
}

std::string InstanceFolder(std::string& problem) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return IsAbsoluteFolder(runtime) ? std::string(runtime) : PrivateTempFolder(problem);
}

bool FillAddress(sockaddr_un& address, const std::string& path) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Connects, sends the request and hangs up without ever waiting: a first instance that does
// not listen (the unattended run) or cannot keep up is simply not asked.
void AskToActivate(const std::string& socketPath) {
  sockaddr_un address;
  if (!FillAddress(address, socketPath)) return;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
    (void)!::send(fd, kActivateRequest, sizeof kActivateRequest - 1, MSG_NOSIGNAL);
  ::close(fd);
}

bool FromThisUser(int peer) {
  ucred credentials {};
  socklen_t size = sizeof credentials;
  return ::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == ::getuid();
}

// Takes the lock on an open file description; EWOULDBLOCK when another one holds it.
bool LockExclusively(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    if (errno != EINTR) return false;
  return true;
}

}  // namespace

SingleInstance::~SingleInstance() {
  if (listener_ != kNoSystemHandle) {
    ::close(Fd(listener_));
    ::unlink(SocketPath(folder_).c_str());
  }
  // The lock file stays: removing it could let a starting instance lock a file that a third
  // one no longer finds. Closing it releases the lock.
  if (lock_ != kNoSystemHandle) ::close(Fd(lock_));
}

bool SingleInstance::Acquire() {
  if (lock_ != kNoSystemHandle) return true;
  skipReason_.clear();
  folder_ = InstanceFolder(skipReason_);
  if (folder_.empty()) return true;
  const std::string lockPath = folder_ + "/" + kInstanceName + ".lock";
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd < 0) {
    skipReason_ = SystemError(lockPath, errno);
    return true;
  }
  if (LockExclusively(fd)) {
    lock_ = fd;
    return true;
  }
  const int error = errno;
  ::close(fd);
  if (error != EWOULDBLOCK) {
    skipReason_ = SystemError(lockPath, error);
    return true;
  }
  AskToActivate(SocketPath(folder_));
  return false;
}

bool SingleInstance::AdoptLock(SystemHandle lock) {
  if (lock_ != kNoSystemHandle || lock < 0 || lock > INT_MAX) return false;
  const int fd = Fd(lock);
  std::string problem;
  const std::string folder = InstanceFolder(problem);
  if (folder.empty()) return false;
  const std::string lockPath = folder + "/" + kInstanceName + ".lock";
  struct stat inherited {}, named {};
  if (::fstat(fd, &inherited) != 0 || ::lstat(lockPath.c_str(), &named) != 0 || inherited.st_dev != named.st_dev ||
      inherited.st_ino != named.st_ino || !S_ISREG(inherited.st_mode))
    return false;
  // The same open file description already holds the lock, so this succeeds at once.
  if (!LockExclusively(fd)) return false;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  folder_ = folder;
  lock_ = fd;
  return true;
}

SystemHandle SingleInstance::ListenForActivation() {
  if (listener_ != kNoSystemHandle) return listener_;
  // Only the holder of the lock may replace the socket: it belongs to the running instance.
  if (lock_ == kNoSystemHandle) return kNoSystemHandle;
  const std::string path = SocketPath(folder_);
  sockaddr_un address;
  if (!FillAddress(address, path)) return kNoSystemHandle;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return kNoSystemHandle;
  ::unlink(path.c_str());  // left by an instance that crashed
  // Connecting needs write permission on the socket file: it is created for this user only.
  const mode_t previousMask = ::umask(0177);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::umask(previousMask);
  if (!bound || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    if (bound) ::unlink(path.c_str());
    ::close(fd);
    return kNoSystemHandle;
  }
  listener_ = fd;
  return listener_;
}

int SingleInstance::TakeActivationRequests() {
  if (listener_ == kNoSystemHandle) return 0;
  int requests = 0;
  while (true) {
    const int peer = ::accept4(Fd(listener_), nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return requests;  // EAGAIN: none left
    }
    if (FromThisUser(peer)) ++requests;
    ::close(peer);
  }
}

}  // namespace quillet
