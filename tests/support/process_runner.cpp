/*
 * Starts a program with fork and execve, feeds its input and collects its output. The ChildProcess
 * constructor prepares the arguments and channels, forks, and keeps only the parent's ends. Wait
 * then polls those ends until both outputs have closed or the deadline passes, and reaps the
 * child. A descriptor or pid_ of -1 means there is nothing left to close or kill, which lets Wait
 * and the destructor share the cleanup.
 */
#include "tests/support/process_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace quillet::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Pointers into `texts` ended by a null pointer, as execve wants them.
std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
  // The pointers lead into the strings themselves, so texts must outlive the result and stay
  // unchanged.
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
  // The copies made by dup2 lose the close-on-exec flag, so they survive execve while the
  // O_CLOEXEC originals close.
  if (::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(127);
  if (options.FileSizeLimit >= 0) {
    const rlimit limit{rlim_t(options.FileSizeLimit), rlim_t(options.FileSizeLimit)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
  }
  if (options.RunAsUser >= 0) {
    const auto id = static_cast<uid_t>(options.RunAsUser);
    // The user is changed last, since without root the group calls would fail.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(id, id, id) != 0 || ::setresuid(id, id, id) != 0) ::_exit(127);
  }
  // Entered after the change of user, so that user needs access to the folder.
  if (workDir && ::chdir(workDir) != 0) ::_exit(127);
  ::execve(program, argv, envp);
  ::_exit(127);
}

// Appends what `fd` has to offer; false at its end (or on an error).
bool Drain(int fd, std::string& into) {
  char buffer[65536];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  // Reading a terminal's master end fails with EIO once the child's end is closed everywhere, so
  // an error here is also the normal end of terminal output.
  if (got <= 0) return false;
  into.append(buffer, size_t(got));
  return true;
}

// Takes the reason from errno, so call it directly after the failed call.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("cannot set up a child process: " + what + ": " + std::strerror(errno));
}

// A pseudo-terminal of `columns` columns: the master end for this process, the other end
// for the child.
struct Terminal {
  int master = -1;
  int child = -1;
};

Terminal OpenTerminal(unsigned short columns) {
  Terminal terminal;
  // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test program.
  terminal.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128];
  if (terminal.master < 0 || ::grantpt(terminal.master) != 0 || ::unlockpt(terminal.master) != 0 ||
      ::ptsname_r(terminal.master, name, sizeof name) != 0)
    Fail("no pseudo-terminal");
  terminal.child = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal.child < 0) Fail(name);
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  ::ioctl(terminal.master, TIOCSWINSZ, &size);
  return terminal;
}

// Writes what the pipe takes of the rest of `input`; false when the reader has gone.
bool Feed(int fd, const std::string& input, size_t& written) {
  const size_t chunk = std::min<size_t>(input.size() - written, 65536);
  const ssize_t put = ::write(fd, input.data() + written, chunk);
  // The pipe is non-blocking, so EAGAIN only means that it is full for now; a reader that has gone
  // gives EPIPE and false.
  if (put < 0) return errno == EINTR || errno == EAGAIN;
  written += size_t(put);
  return true;
}

}  // namespace

// The time limit runs from here, not from the call to Wait.
ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const ProcessOptions& options)
    : deadline_(Clock::now() + options.TimeLimit) {
  std::vector<std::string> argTexts{program};
  argTexts.insert(argTexts.end(), args.begin(), args.end());
  std::vector<std::string> envTexts = options.Environment;
  // Both arrays are built before the fork, because the child may not allocate memory.
  const std::vector<char*> argv = NullTerminated(argTexts);
  const std::vector<char*> envp = NullTerminated(envTexts);
  const char* workDir = options.WorkDir.empty() ? nullptr : options.WorkDir.c_str();

  Terminal terminal;
  if (options.Terminal) terminal = OpenTerminal(options.TerminalColumns);
  int inPipe[2] = {-1, -1}, outPipe[2], errPipe[2] = {-1, -1};
  if (options.Input) {
    // A child that ends without reading its input must not end the test with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    // Without O_CLOEXEC the child would keep a copy of the write end of its own input and never
    // see that input end.
    if (::pipe2(inPipe, O_CLOEXEC) != 0) Fail("no pipe");
    input_ = *options.Input;
  }
  const int in = options.Input ? inPipe[0] : options.Terminal ? terminal.child : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (in < 0 || ::pipe2(outPipe, O_CLOEXEC) != 0 || (!options.Terminal && ::pipe2(errPipe, O_CLOEXEC) != 0))
    Fail("no pipe");
  const int err = options.Terminal ? terminal.child : errPipe[1];
  pid_ = ::fork();
  if (pid_ == 0) ExecChild(program.c_str(), argv.data(), envp.data(), workDir, in, outPipe[1], err, options);
  // Saved now, as the close calls below may change errno.
  const int forkError = errno;
  // With a terminal, in and err can be the same descriptor, which must be closed only once. The
  // parent has to give up the child's ends, or its reads would never report the end of the output.
  if (in != terminal.child) ::close(in);
  ::close(outPipe[1]);
  ::close(err);
  inFd_ = inPipe[1];
  outFd_ = outPipe[0];
  errFd_ = options.Terminal ? terminal.master : errPipe[0];
  // A blocking write could hang both sides: the parent waiting for room in the input pipe, the
  // child waiting for its full output pipe to be read.
  if (inFd_ >= 0) ::fcntl(inFd_, F_SETFL, O_NONBLOCK);
  // The destructor does not run for an object whose constructor throws, so the descriptors are
  // closed by hand.
  if (pid_ < 0) {
    CloseFd(inFd_);
    CloseFd(outFd_);
    CloseFd(errFd_);
    throw std::runtime_error(std::string("cannot start ") + program + ": " + std::strerror(forkError));
  }
}

ChildProcess::~ChildProcess() {
  // The test matters because kill with a pid of -1 would signal every process this user may
  // signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  CloseFd(inFd_);
  CloseFd(outFd_);
  CloseFd(errFd_);
}

void ChildProcess::Kill(int signal) {
  if (pid_ > 0) ::kill(pid_, signal);
}

ProcessResult ChildProcess::Wait() {
  ProcessResult result;
  // The loop follows the outputs, not the child: a grandchild that holds one of them open keeps it
  // going until the deadline.
  while (outFd_ >= 0 || errFd_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
    // The time is cut to whole milliseconds, so 0.4 ms left counts as 0 and as timed out.
    if (left.count() <= 0) {
      result.TimedOut = true;
      ::kill(pid_, SIGKILL);
      break;
    }
    // Closing the pipe is what tells the child that its input has ended. An empty Input is closed
    // on the first pass.
    if (inFd_ >= 0 && inputWritten_ == input_.size()) CloseFd(inFd_);
    // poll skips negative descriptors and leaves their revents at 0, so closed channels can keep
    // their places.
    pollfd fds[3] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}, {inFd_, POLLOUT, 0}};
    if (::poll(fds, 3, int(left.count())) < 0 && errno != EINTR) break;
    // A hang-up sets revents too. Drain makes one read per pass, and the descriptor stays open
    // until a read finds nothing more, so output left in the pipe is still collected.
    if (fds[0].revents && !Drain(outFd_, result.Out)) CloseFd(outFd_);
    if (fds[1].revents && !Drain(errFd_, result.Err)) CloseFd(errFd_);
    if (fds[2].revents && !Feed(inFd_, input_, inputWritten_)) CloseFd(inFd_);
  }
  CloseFd(inFd_);
  CloseFd(outFd_);
  CloseFd(errFd_);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // The pid may be reused once the child is reaped; clearing it keeps Kill and the destructor from
  // signalling a stranger.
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
  // "HOME=/x" gives "HOME", and an entry without "=" is a name as a whole, so the same helper
  // serves both add and drop.
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  auto listed = [&nameOf](const std::vector<std::string>& entries, const std::string& name) {
    for (const std::string& entry : entries)
      if (nameOf(entry) == name) return true;
    return false;
  };
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    const std::string name = nameOf(*entry);
    // A name in both lists is still set, because the entries of add are appended afterwards.
    if (!listed(drop, name) && !listed(add, name)) result.push_back(*entry);
  }
  result.insert(result.end(), add.begin(), add.end());
  return result;
}

}  // namespace quillet::testing
