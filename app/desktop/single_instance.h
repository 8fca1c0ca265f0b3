// One running Quillet per user.
//
// The lock is the file "Quillet_is_running.lock" in the user's runtime folder
// ($XDG_RUNTIME_DIR, else a private folder "quillet-<uid>" under $TMPDIR or /tmp), held with
// flock(): the kernel releases it when the process ends in any way, so a crashed instance
// never leaves a stale lock. A second instance asks the first one to come to the front over
// the local socket "Quillet_is_running.socket" in the same folder, and gives up.
#pragma once

#include <string>
#include <string_view>

namespace quillet {

class SingleInstance {
 public:
  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock. False when another live instance holds it; that instance has then been
  // asked to come to the front (a failure to ask is ignored).
  // True, without a lock, when no lock can be made: when $XDG_RUNTIME_DIR is not usable and
  // the folder under the temporary folder exists but is not a folder of this user with mode
  // 0700 (another user may have put it there in a shared /tmp), or the lock file cannot be
  // opened or locked. The run then goes on unchecked rather than failing or trusting a folder
  // someone else controls; SkipReason() says why.
  bool Acquire();
  // Empty when Acquire took the lock or found another instance; else why no check was made.
  std::string_view SkipReason() const { return skipReason_; }

  // The descriptor of the held lock, or -1; handed to the window program across exec.
  int LockDescriptor() const { return lockFd_; }
  // Takes over a lock inherited across exec: true when `fd` is the lock file of this user's
  // instance folder and holds its lock.
  bool AdoptLock(int fd);

  // For a window's event loop, after Acquire took the lock: creates the activation socket
  // (replacing one left by a crashed instance; only this user may connect) and returns its
  // file descriptor to watch for readability. -1 when there is no lock or no socket.
  int ListenForActivation();
  // Accepts the pending requests without blocking; returns how many came from this user's
  // processes (the window comes to the front once for any number of them).
  int TakeActivationRequests();

 private:
  std::string SocketPath() const;

  std::string folder_;
  std::string skipReason_;
  int lockFd_ = -1;
  int listenFd_ = -1;
};

}  // namespace quillet
