// File permissions do not bind root, and the tests run as root in CI. A test of what happens
// to a file the user may not read or a folder the user may not write runs its action as the
// ordinary user "nobody" when it runs as root, and as itself otherwise.
#pragma once

#include <functional>
#include <string>

namespace quillet::testing {

constexpr int kNobody = 65534;

bool RunningAsRoot();

// The user the permission-bound actions run as: kNobody for root, else -1 (this process's).
int PermissionBoundUser();

// Gives the folder and everything in it to PermissionBoundUser(), so that this user's own
// permissions (owner bits) decide what the action may do. Nothing happens for a non-root run.
void HandOverTree(const std::string& path);

// Runs `action` as PermissionBoundUser(): in a child process that drops to "nobody" for a
// root run, in this process otherwise. Returns what the action returned; false when the
// child could not be started or did not end normally.
bool RunAsPermissionBoundUser(const std::function<bool()>& action);

}  // namespace quillet::testing
