// Opening an output file in the application the user named (by default the desktop's own
// handler for the file's type). Implemented per system: open_with_posix.cpp.
#pragma once

#include "util/text.h"

namespace quillet {

// Starts `application` with `path` as its one argument, without waiting for it; false when
// it cannot be started.
bool OpenWithApplication(TextView application, TextView path);

}  // namespace quillet
