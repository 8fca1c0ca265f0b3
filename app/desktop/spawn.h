// Starting other programs from the program: directly, never through a shell, detached from
// this process so that it neither waits for them nor leaves zombies behind.
// Programs and arguments are UTF-8. Implemented per system: spawn_posix.cpp.
#pragma once

#include <string>
#include <vector>

namespace quillet {

// The program file that `name` stands for: `name` itself when it contains a folder
// separator, else the first executable regular file of that name in the folders of the
// program search path ($PATH). Empty when none.
std::string FindProgram(const std::string& name);

// Starts argv[0] (looked up with FindProgram) with the arguments argv[1...], each passed as
// it is. The program runs in a session of its own with its standard streams on the null
// device, and is not a child of this process. False when it cannot be started (not found, not
// executable, an argument holds a NUL character); the program's own outcome is not awaited.
bool StartDetached(const std::vector<std::string>& argv);

// A file name as a program argument: a relative name that begins with "-" gets "./" in front,
// so that it names the same file and the program cannot take it for an option.
std::string AsFileArgument(const std::string& path);

}  // namespace quillet
