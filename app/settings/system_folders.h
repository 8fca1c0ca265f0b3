// The folders the system gives the program: where it runs from, where users keep settings,
// where an installation puts the help manual. Implemented per system: system_folders_posix.cpp.
#pragma once

#include <span>

#include "util/text.h"

namespace quillet {

// The folder of the running executable; empty when the system does not tell.
Text ExecutableDir();
// The folder under which programs keep their settings for this user ($XDG_CONFIG_HOME,
// else ~/.config, on POSIX); empty when the user has no home folder.
Text UserConfigDir();
// Where an installation puts the help manual, relative to the program's folder, in the
// order they are tried.
std::span<const TextView> InstalledHelpDirs();

}  // namespace quillet
