// The desktop's trash, so that deleted source documents can be restored with the file
// manager. Implemented per system: trash_posix.cpp (the freedesktop.org trash layout).
#pragma once

#include <string>

namespace quillet {

// Moves the file, folder or symbolic link `path` (UTF-8) into the trash. False when it
// cannot be moved; the file then stays where it is and no description is left behind.
// Never deletes.
bool TrashFile(const std::string& path);

}  // namespace quillet
