// The history of settings files: most recent first, 20 shown and saved.
#pragma once

#include <array>

#include "util/string_list.h"
#include "util/text.h"

namespace quillet {

class IniStore;

class RecentFiles {
 public:
  static constexpr int kMenuItems = 20;

  // Reads "File0".."File19" of `section` ("FileHistory" when empty), stopping at the first
  // empty value and skipping paths that are no longer files.
  void Load(IniStore& store, const Text& section);
  // Writes "File0".."File19"; keys past the last path get an empty value.
  void Save(IniStore& store, const Text& section) const;
  // Moves `path` to the front (an entry equal to it is removed first; file names differ by
  // case on this system, so the comparison is exact).
  void Add(const Text& path);
  // The path at `index`, or an empty text past the end.
  Text Get(int index) const;
  int Count() const { return int(paths_.size()); }

  // Captions of the 20 menu items ("&1: path" .. "&0: path", then three blanks and the path);
  // an empty caption is a hidden item. Paths below `programDir` are shown relative to it
  // when RelativePath is set.
  std::array<Text, kMenuItems> MenuCaptions(const Text& programDir) const;
  // Whether the history menu item is enabled.
  bool MenuEnabled() const { return !paths_.empty(); }

  bool FullPath = true;
  bool RelativePath = false;

 private:
  StringList paths_;
};

}  // namespace quillet
