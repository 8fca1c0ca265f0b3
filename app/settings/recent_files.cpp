/*
 * Keeps a list of paths, newest first, and turns it into menu captions. Load rebuilds the list
 * from numbered keys of an IniStore, Add changes it in memory only, and Save puts it back into the
 * store, whose UpdateFile must still run before the file changes. The list may grow past
 * kMenuItems, but saving and captions stop there.
 */
#include "app/settings/recent_files.h"

#include <algorithm>
#include <string>

#include "app/settings/ini_store.h"
#include "util/path.h"

namespace quillet {
namespace {

Text FileKey(int number) {
  const std::string digits = std::to_string(number);
  return u"File" + Text(digits.begin(), digits.end());
}

TextView SectionOrDefault(const Text& section) { return section.empty() ? TextView(u"FileHistory") : section; }

// "&1: " .. "&9: ", "&0: " give the first ten items their access keys; the rest line up.
Text CaptionPrefix(int index) {
  if (index >= 10) return u"   ";
  // Index 0 gives 1, index 8 gives 9, and index 9 gives (9 + 1) % 10 = 0.
  return Text(u"&") + char16_t(u'0' + (index + 1) % 10) + u": ";
}

// The program folder with a trailing separator, "/./" reduced to "/".
Text FolderPrefix(TextView programDir) {
  Text folder(programDir);
  while (folder.find(u"/./") != Text::npos) folder = ReplaceAll(folder, u"/./", u"/");
  // The closing separator keeps /opt/q from matching /opt/quillet/a.ini.
  if (folder.empty() || folder.back() != kPathSeparator) folder.push_back(kPathSeparator);
  return folder;
}

}  // namespace

void RecentFiles::Load(IniStore& store, const Text& section) {
  paths_.clear();
  for (int n = 0; n < kMenuItems; ++n) {
    Text path = store.ReadString(SectionOrDefault(section), FileKey(n), u"");
    if (path.empty()) break;
    // A vanished file leaves no gap: later paths move up, and the next Save renumbers them.
    if (IsRegularFile(path)) paths_.push_back(std::move(path));
  }
}

void RecentFiles::Save(IniStore& store, const Text& section) const {
  // Every key is written, so a shorter list blanks the old entries and Load stops at the right
  // place.
  for (int n = 0; n < kMenuItems; ++n) store.WriteString(SectionOrDefault(section), FileKey(n), Get(n));
}

// File names differ by case on this system, so only an exact match is the same file.
void RecentFiles::Add(const Text& path) {
  const auto same = std::find(paths_.begin(), paths_.end(), path);
  if (same != paths_.end()) paths_.erase(same);
  paths_.insert(paths_.begin(), path);
}

Text RecentFiles::Get(int index) const {
  return index >= 0 && index < Count() ? paths_[size_t(index)] : Text();
}

std::array<Text, RecentFiles::kMenuItems> RecentFiles::MenuCaptions(const Text& programDir) const {
  const Text folder = FolderPrefix(programDir);
  std::array<Text, kMenuItems> captions;
  for (int i = 0; i < kMenuItems; ++i) {
    const Text path = Get(i);
    if (path.empty()) continue;
    Text shown = path;
    // RelativePath counts only while FullPath is set.
    if (!FullPath)
      shown = BaseName(path);
    else if (RelativePath && !programDir.empty() && StartsWith(path, folder))
      shown = path.substr(folder.size());
    captions[size_t(i)] = CaptionPrefix(i) + shown;
  }
  return captions;
}

}  // namespace quillet
