// What a drop from another program brings: a file manager's files and folders (drop kind 1),
// or one address from a browser (drop kind 4).
#pragma once

#include "util/string_list.h"

class QMimeData;

namespace quillet::gui {

inline constexpr int kDropKindFiles = 1;
inline constexpr int kDropKindLink = 4;

struct DroppedItems {
  StringList entries;  // folders end with "/"
  int kind = 0;        // 0: nothing usable
};

// Files (text/uri-list of file: addresses) come first; else one http or https address from
// text/x-moz-url, a text/uri-list of that one address, or a text holding nothing else.
DroppedItems ReadDrop(const QMimeData& data);

// Whether the drop may be offered to the list at all.
bool CanDrop(const QMimeData& data);

}  // namespace quillet::gui
