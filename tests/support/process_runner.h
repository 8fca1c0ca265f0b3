// Runs a program as a child process for end-to-end tests: an explicit argument vector and
// environment (no shell), standard output and error captured through pipes, standard input
// empty or fed through a pipe, a pseudo-terminal on request, and a time limit after which
// the child is killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quillet::testing {

struct ProcessOptions {
  std::vector<std::string> Environment;  // "NAME=value" entries; the child sees only these
  std::string WorkDir;                   // empty: the current folder
  std::chrono::milliseconds TimeLimit{20000};
  // Bytes written to standard input through a pipe, which is then closed; unset: /dev/null.
  std::optional<std::string> Input;
  // Standard error, and standard input unless Input is set, are a pseudo-terminal of
  // TerminalColumns columns. What the child writes to it arrives in Err, line feeds as
  // CR LF as a terminal shows them.
  bool Terminal = false;
  unsigned short TerminalColumns = 80;
  // The user (and group) the child runs as, or -1 for this process's; only root can change it.
  int RunAsUser = -1;
  // RLIMIT_FSIZE of the child in bytes, or -1 for no limit: a full disk for its writes.
  long long FileSizeLimit = -1;
};

struct ProcessResult {
  int ExitCode = -1;      // the exit status, or -1 when the child did not exit normally
  int Signal = 0;         // the signal that ended the child, or 0
  bool TimedOut = false;  // killed for running past the time limit
  std::string Out;
  std::string Err;

  bool Exited() const { return ExitCode >= 0; }
};

// A running child. The destructor kills and reaps a child that is still running.
class ChildProcess {
 public:
  // Throws std::runtime_error when the child cannot be started at all; a program that
  // cannot be executed ends with exit status 127.
  ChildProcess(const std::string& program, const std::vector<std::string>& args, const ProcessOptions& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  void Kill(int signal);
  // Collects the output until the child ends (or the time limit passes: then it is killed)
  // and reaps it. Call once.
  ProcessResult Wait();

 private:
  pid_t pid_ = -1;
  int inFd_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string input_;
  size_t inputWritten_ = 0;
  std::chrono::steady_clock::time_point deadline_;
};

// Starts the child and waits for it.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options);

// The environment of this process without the variables named in `drop`, plus `add`
// ("NAME=value" entries, which replace variables of the same name).
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& add, const std::vector<std::string>& drop = {});

}  // namespace quillet::testing
