// The program's folders. The settings live beside the executable when a "quillet.INI" is
// found there (a portable installation), otherwise in the user's configuration folder
// (on POSIX $XDG_CONFIG_HOME/quillet, by default ~/.config/quillet; system_folders.h).
// All folders are given without a trailing separator.
#pragma once

#include "util/text.h"

namespace quillet {

constexpr TextView kMainSettingsName = u"quillet.INI";

// The folder of the running executable, or the folder set by SetProgramDir.
Text ProgramDir();
// Replaces the executable's folder (tests and embedding); an empty text restores the real
// one. Also forgets the folder AppDir chose, so the next call chooses again.
void SetProgramDir(Text dir);

// The folder of the main settings file and the program's working files. Chosen at the
// first call and kept for the run, so that deleting the main settings file (reset to
// defaults) does not move the program to another folder half-way.
Text AppDir();
// AppDir() + "/quillet.INI".
Text MainSettingsPath();
// Creates AppDir() with its parents when missing; false when it cannot be created.
bool EnsureAppDir();

// The folder of the HTML help manual: <prefix>/share/quillet/help for an installed program
// (the executable in <prefix>/bin or <prefix>/libexec/quillet), else the help folder of the
// source tree the program was built from. Empty when neither exists.
Text HelpDir();
// Replaces the help manual's folder (tests); an empty text restores the search above.
void SetHelpDir(Text dir);
// The help page of a help context (0 the contents; 4, 5, 12, 6, 7 the tabs; 8 the tool
// menu), an unknown context giving the contents. Empty when the page does not exist.
Text HelpPagePath(int context);

// A settings path from the command line: an absolute path stays as it is, a relative one
// is taken inside AppDir(). An empty path stays empty.
Text CompleteSettingsPath(TextView path);

}  // namespace quillet
