// One running Quillet per user: a lock that only one process can hold, and a way for a second
// instance to ask the running one to come to the front before it gives up. Implemented per
// system: single_instance_posix.cpp (a locked file and a local socket in the user's runtime
// folder).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

// An object of the system as a number: a file descriptor on POSIX, a handle or a socket on
// Windows. kNoSystemHandle: none.
using SystemHandle = std::intptr_t;
inline constexpr SystemHandle kNoSystemHandle = -1;

class SingleInstance {
 public:
  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock. False when another live instance holds it; that instance has then been
  // asked to come to the front (a failure to ask is ignored).
  // True, without a lock, when no lock can be made (the system's place for it is missing,
  // or may be controlled by another user, or the lock cannot be created): the run then goes
  // on unchecked rather than failing or trusting a place someone else controls;
  // SkipReason() says why.
  bool Acquire();
  // Empty when Acquire took the lock or found another instance; else why no check was made.
  std::string_view SkipReason() const { return skipReason_; }

  // The held lock, or kNoSystemHandle; handed to the window program (window_handover.h).
  SystemHandle LockDescriptor() const { return lock_; }
  // Takes over a lock handed over by the program this one replaced: true when `lock` is the
  // lock of this user's instance and holds it.
  bool AdoptLock(SystemHandle lock);

  // For a window's event loop, after Acquire took the lock: starts taking the requests of
  // second instances and returns the socket to watch for readability (what Qt's socket
  // notifier takes on either system). kNoSystemHandle when there is no lock or no socket.
  SystemHandle ListenForActivation();
  // Takes the pending requests without blocking; returns how many came from this user's
  // processes (the window comes to the front once for any number of them).
  int TakeActivationRequests();

 private:
  std::string folder_;  // where the lock and the socket are
  std::string skipReason_;
  SystemHandle lock_ = kNoSystemHandle;
  SystemHandle listener_ = kNoSystemHandle;
};

}  // namespace quillet
