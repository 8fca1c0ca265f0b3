// Handing the run over to the window program. The unattended program links no GUI library;
// when a run needs the window, "quillet-window" takes its place with the same arguments and
// keeps the single-instance lock it inherits, so that no second instance can slip in
// between. Implemented per system: window_handover_posix.cpp (the process replaces itself
// with execv and the lock's descriptor stays open across it).
#pragma once

#include "app/desktop/single_instance.h"
#include "util/string_list.h"
#include "util/text.h"

namespace quillet {

// The variables that carry the hand-over: the inherited lock (SingleInstance::LockDescriptor
// as a decimal number), and the folder of the program the user started (the settings live
// beside it in a portable installation).
inline constexpr char kWindowLockFdVariable[] = "QUILLET_WINDOW_LOCK_FD";
inline constexpr char kWindowProgramDirVariable[] = "QUILLET_PROGRAM_DIR";

// Whether a window can be shown now: on POSIX, DISPLAY names an X server that accepts a
// connection, or WAYLAND_DISPLAY a compositor socket that does.
bool DisplayUsable();

// True when a desktop launcher started this process (a file manager's "Open with", the
// application menu) and a display answers: the launcher left its startup-notification or
// activation token in the environment, and standard output is no terminal, so text written
// there reaches nobody.
bool StartedFromDesktop();

// The window program: ProgramDir()/quillet-window, else ProgramDir()/../libexec/quillet/
// quillet-window. Empty when neither is an executable file.
Text WindowProgramPath();

// Hands the run over to the window program with the same arguments. Returns only when that
// cannot be done (no window program, it could not be started); the lock is then still held.
void HandOverToWindow(SingleInstance& instance, const StringList& args);

// The window program's side: takes the lock and the program folder handed over (and removes
// the variables, so that programs the window starts do not see them). False when the lock
// was not handed over; the caller then takes it itself.
bool TakeHandedOverLock(SingleInstance& instance);

}  // namespace quillet
