#include "tests/support/process_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace quillet::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Pointers into `texts` ended by a null pointer, as execve wants them.
std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Between fork and exec only async-signal-safe calls are allowed: the test program may run
// threads (a loopback server) whose locks the child would inherit in any state.
[[noreturn]] void ExecChild(const char* program, char* const* argv, char* const* envp, const char* workDir,
                            int in, int out, int err, const ProcessOptions& options) {
  if (::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(127);
  if (options.FileSizeLimit >= 0) {
    const rlimit limit{rlim_t(options.FileSizeLimit), rlim_t(options.FileSizeLimit)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
  }
  if (options.RunAsUser >= 0) {
    const auto id = static_cast<uid_t>(options.RunAsUser);
    if (::setgroups(0, nullptr) != 0 || ::setresgid(id, id, id) != 0 || ::setresuid(id, id, id) != 0) ::_exit(127);
  }
  if (workDir && ::chdir(workDir) != 0) ::_exit(127);
  ::execve(program, argv, envp);
  ::_exit(127);
}

// Appends what `fd` has to offer; false at its end (or on an error).
bool Drain(int fd, std::string& into) {
  char buffer[65536];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (got <= 0) return false;
  into.append(buffer, size_t(got));
  return true;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const ProcessOptions& options)
    : deadline_(Clock::now() + options.TimeLimit) {
  std::vector<std::string> argTexts{program};
  argTexts.insert(argTexts.end(), args.begin(), args.end());
  std::vector<std::string> envTexts = options.Environment;
  const std::vector<char*> argv = NullTerminated(argTexts);
  const std::vector<char*> envp = NullTerminated(envTexts);
  const char* workDir = options.WorkDir.empty() ? nullptr : options.WorkDir.c_str();

  int outPipe[2], errPipe[2];
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (in < 0 || ::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("cannot set up a child process: ") + std::strerror(errno));
  pid_ = ::fork();
  if (pid_ == 0) ExecChild(program.c_str(), argv.data(), envp.data(), workDir, in, outPipe[1], errPipe[1], options);
  const int forkError = errno;
  ::close(in);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  outFd_ = outPipe[0];
  errFd_ = errPipe[0];
  if (pid_ < 0) {
    CloseFd(outFd_);
    CloseFd(errFd_);
    throw std::runtime_error(std::string("cannot start ") + program + ": " + std::strerror(forkError));
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  CloseFd(outFd_);
  CloseFd(errFd_);
}

void ChildProcess::Kill(int signal) {
  if (pid_ > 0) ::kill(pid_, signal);
}

ProcessResult ChildProcess::Wait() {
  ProcessResult result;
  while (outFd_ >= 0 || errFd_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
    if (left.count() <= 0) {
      result.TimedOut = true;
      ::kill(pid_, SIGKILL);
      break;
    }
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    if (::poll(fds, 2, int(left.count())) < 0 && errno != EINTR) break;
    if (fds[0].revents && !Drain(outFd_, result.Out)) CloseFd(outFd_);
    if (fds[1].revents && !Drain(errFd_, result.Err)) CloseFd(errFd_);
  }
  CloseFd(outFd_);
  CloseFd(errFd_);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
  return result;
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options) {
  return ChildProcess(program, args, options).Wait();
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& add, const std::vector<std::string>& drop) {
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  auto listed = [&nameOf](const std::vector<std::string>& entries, const std::string& name) {
    for (const std::string& entry : entries)
      if (nameOf(entry) == name) return true;
    return false;
  };
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    const std::string name = nameOf(*entry);
    if (!listed(drop, name) && !listed(add, name)) result.push_back(*entry);
  }
  result.insert(result.end(), add.begin(), add.end());
  return result;
}

}  // namespace quillet::testing
