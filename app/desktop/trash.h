// The desktop's trash (the freedesktop.org trash layout), so that deleted source documents can
// be restored with the file manager.
//
// A file goes to the home trash, $XDG_DATA_HOME/Trash (by default ~/.local/share/Trash): its
// description info/NAME.trashinfo is created first, holding the original path and the time
// of deletion, then the file is renamed to files/NAME. A file on another file system goes to
// the trash at the top folder of its mount, $topdir/.Trash-$uid, whose descriptions hold the
// path relative to $topdir.
#pragma once

#include <string>

namespace quillet {

// Moves the file, folder or symbolic link `path` into the trash. False when it cannot be
// moved; the file then stays where it is and no description is left behind. Never deletes.
bool TrashFile(const std::string& path);

}  // namespace quillet
