// Starting programs on POSIX: the search of $PATH, and posix_spawn from a short-lived
// intermediate child.
#include "app/desktop/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace quillet {
namespace {

// The search path of the C library when $PATH is not set.
constexpr char kDefaultPath[] = "/bin:/usr/bin";

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// How the started program is set up: standard streams on /dev/null, no other inherited file
// descriptor, default signal handling, an empty signal mask and a session of its own (so that
// closing this program's terminal does not end it).
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#endif
    posix_spawnattr_setflags(&attributes, flags);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

bool ReadAll(int fd, void* buffer, size_t size) {
  auto* bytes = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t n = ::read(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void Reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Runs in the intermediate child: starts the program, reports posix_spawn's answer through
// `report` and ends, which hands the program over to the system's reaper.
[[noreturn]] void SpawnAndExit(const std::string& program, char* const* args, const SpawnSetup& setup, int report) {
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, args, environ);
  const ssize_t written = ::write(report, &error, sizeof error);
  ::_exit(written == sizeof error ? 0 : 1);
}

}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : kDefaultPath;
  while (true) {
    const size_t end = folders.find(':');
    const std::string_view folder = folders.substr(0, end);
    // An empty entry would mean the current folder; a program is never taken from there.
    if (!folder.empty()) {
      std::string candidate = std::string(folder) + "/" + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    if (end == std::string_view::npos) return {};
    folders.remove_prefix(end + 1);
  }
}

bool StartDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  for (const std::string& arg : argv)
    if (arg.find('\0') != std::string::npos) return false;
  const std::string program = FindProgram(argv[0]);
  if (program.empty()) return false;

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const SpawnSetup setup;

  // The program is started by a short-lived intermediate child that this process reaps at
  // once: the program itself then belongs to the system's reaper, never to us.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t middle = ::fork();
  if (middle == 0) {
    ::close(report[0]);
    SpawnAndExit(program, args.data(), setup, report[1]);
  }
  ::close(report[1]);
  int error = -1;
  const bool reported = middle > 0 && ReadAll(report[0], &error, sizeof error);
  ::close(report[0]);
  if (middle > 0) Reap(middle);
  return reported && error == 0;
}

}  // namespace quillet
