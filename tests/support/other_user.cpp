/*
 * Runs test actions under a user that file permissions bind. For root, HandOverTree first gives
 * the files to kNobody, and RunAsPermissionBoundUser then forks a child that switches to that user
 * and reports the action's result as its exit status.
 */
#include "tests/support/other_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace quillet::testing {

bool RunningAsRoot() { return ::geteuid() == 0; }

int PermissionBoundUser() { return RunningAsRoot() ? kNobody : -1; }

void HandOverTree(const std::string& path) {
  if (!RunningAsRoot()) return;
  // lchown changes a symbolic link itself, not the file it points to.
  auto give = [](const std::filesystem::path& p) { (void)::lchown(p.c_str(), kNobody, kNobody); };
  give(path);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) give(entry.path());
}

bool RunAsPermissionBoundUser(const std::function<bool()>& action) {
  if (!RunningAsRoot()) return action();
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    // Groups go first: after setresuid the child may no longer change them.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0) {
      ::_exit(2);
    }
    ::_exit(action() ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace quillet::testing
