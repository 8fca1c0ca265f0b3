// One running Quillet per user: a lock named after "Quillet_is_running" in the user's runtime
// folder. A second instance asks the first one to come to the front and gives up.
#pragma once

#include <functional>
#include <memory>

namespace quillet {

class SingleInstance {
 public:
  SingleInstance();
  ~SingleInstance();

  // Takes the lock. False when another live instance holds it; that instance is then asked
  // over a local socket to come to the front. A lock left by a crashed process is taken over.
  bool Acquire();
  // The first instance listens for such requests (needs an event loop); `activate` runs on each.
  void ListenForActivation(std::function<void()> activate);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillet
