// The hand-over on POSIX: the display's socket is tried, and the process replaces itself
// with execv, the lock's descriptor left open across it.
#include "app/desktop/window_handover.h"

#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings/app_paths.h"
#include "util/path.h"
#include "util/utf.h"

namespace quillet {
namespace {

// Tries a stream connection and closes it at once: only the answer matters. An abstract name
// starts with a zero byte and is exactly as long as the given length says, so no terminator is
// counted; a file path counts its terminator. For "/tmp/.X11-unix/X0" (17 bytes) both forms add 18
// to the offset of sun_path.
bool ConnectUnix(const std::string& path, bool abstract) {
  sockaddr_un address {};
  address.sun_family = AF_UNIX;
  const size_t offset = abstract ? 1 : 0;
  // Refuses a path that fills the array, so the zeroed address still ends a file path with a zero
  // byte.
  if (path.size() + offset >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  ::close(fd);
  return connected;
}

// Tries the resolved addresses in turn until one connects. The sockets are blocking, so a host
// that does not reply holds the caller until the system gives up.
bool ConnectTcp(const std::string& host, int port) {
  addrinfo hints {};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool connected = false;
  for (addrinfo* a = found; a && !connected; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    connected = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return connected;
}

// DISPLAY is "[host]:number[.screen]"; a local server listens on /tmp/.X11-unix/X<number>
// (also in the abstract namespace), a remote one on TCP port 6000 + number.
bool XServerAnswers(const std::string& display) {
  // The last colon separates the number, so a host may contain colons itself: "::1:0" gives host
  // "::1" and display 0.
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos || colon + 1 >= display.size()) return false;
  const std::string host = display.substr(0, colon);
  // atoi stops at the dot, which drops the screen: "localhost:10.0" gives 10, hence port 6010.
  const int number = std::atoi(display.c_str() + colon + 1);
  // Keeps 6000 + number within the 16-bit port range.
  if (number < 0 || number > 65535 - 6000) return false;
  if (!host.empty() && host != "unix") return ConnectTcp(host, 6000 + number);
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
  return ConnectUnix(socket, false) || ConnectUnix(socket, true);
}

// An absolute name is the socket's own path; any other is looked up under $XDG_RUNTIME_DIR, and
// fails when that is unset or relative.
bool WaylandAnswers(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '/') return ConnectUnix(name, false);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && runtime[0] == '/' && ConnectUnix(std::string(runtime) + "/" + name, false);
}

bool IsExecutableFile(const Text& path) { return IsRegularFile(path) && ::access(ToUtf8(path).c_str(), X_OK) == 0; }

}  // namespace

bool StartedFromDesktop() {
  if (::isatty(STDOUT_FILENO)) return false;
  // The first variable that is set and not empty decides; the display is then tried once, whatever
  // the remaining ones hold.
  for (const char* variable : {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN", "GIO_LAUNCHED_DESKTOP_FILE"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return DisplayUsable();
  }
  return false;
}

bool DisplayUsable() {
  const char* x = std::getenv("DISPLAY");
  // An X display that does not answer is not final: Wayland is still tried.
  if (x && *x && XServerAnswers(x)) return true;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return wayland && *wayland && WaylandAnswers(wayland);
}

Text WindowProgramPath() {
  const Text dir = ProgramDir();
  for (TextView relative : {u"quillet-window", u"../libexec/quillet/quillet-window"}) {
    const Text path = JoinPath(dir, relative);
    if (IsExecutableFile(path)) return path;
  }
  return {};
}

void HandOverToWindow(SingleInstance& instance, const StringList& args) {
  const Text program = WindowProgramPath();
  if (program.empty()) return;
  const int lockFd = static_cast<int>(instance.LockDescriptor());
  // The lock goes with the process into the window program; without one (no lock could be
  // made) the window runs unchecked, as this run would have.
  if (lockFd >= 0) {
    ::fcntl(lockFd, F_SETFD, 0);
    ::setenv(kWindowLockFdVariable, std::to_string(lockFd).c_str(), 1);
  }
  ::setenv(kWindowProgramDirVariable, ToUtf8(ProgramDir()).c_str(), 1);

  // All strings are in place before their addresses are taken, since growing the vector could move
  // them.
  std::vector<std::string> arguments{ToUtf8(program)};
  for (const Text& arg : args) arguments.push_back(ToUtf8(arg));
  std::vector<char*> argv;
  for (std::string& arg : arguments) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());

  // Still here: the lock stays this process's, closed again on any later exec.
  if (lockFd >= 0) ::fcntl(lockFd, F_SETFD, FD_CLOEXEC);
  ::unsetenv(kWindowLockFdVariable);
  ::unsetenv(kWindowProgramDirVariable);
}

bool TakeHandedOverLock(SingleInstance& instance) {
  if (const char* dir = std::getenv(kWindowProgramDirVariable); dir && dir[0] == '/') SetProgramDir(FromUtf8(dir));
  const char* fdText = std::getenv(kWindowLockFdVariable);
  // Read before unsetenv, which may invalidate the pointer. Text that is not a number gives 0,
  // which the check below rejects together with the other standard streams.
  const int fd = fdText ? std::atoi(fdText) : -1;
  ::unsetenv(kWindowLockFdVariable);
  ::unsetenv(kWindowProgramDirVariable);
  return fd > 2 && instance.AdoptLock(fd);
}

}  // namespace quillet
