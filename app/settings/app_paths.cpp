// The program's folders, chosen from those the system gives (system_folders.h).
#include "app/settings/app_paths.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "app/settings/system_folders.h"
#include "util/path.h"
#include "util/utf.h"

namespace quillet {

namespace {

constexpr TextView kAppFolderName = u"quillet";

std::optional<Text>& ProgramDirOverride() {
  static std::optional<Text> dir;
  return dir;
}

// Holds nothing until AppDir first chooses; SetProgramDir empties it again.
std::optional<Text>& ChosenAppDir() {
  static std::optional<Text> dir;
  return dir;
}

// Without trailing separators, except for the root itself.
Text WithoutTrailingSeparator(Text dir) {
  while (dir.size() > 1 && dir.back() == kPathSeparator) dir.pop_back();
  return dir;
}

// A settings file beside the program wins over the user's folder: with /opt/q/quillet.INI present
// the result is /opt/q, otherwise, for a configuration home of /home/u/.config, it is
// /home/u/.config/quillet. That folder need not exist yet; EnsureAppDir creates it.
Text ChooseAppDir() {
  const Text programDir = ProgramDir();
  if (IsRegularFile(JoinPath(programDir, kMainSettingsName))) return programDir;
  const Text configHome = UserConfigDir();
  // Without any home folder the program keeps its settings beside itself.
  if (configHome.empty()) return programDir;
  return WithoutTrailingSeparator(JoinPath(configHome, kAppFolderName));
}

}  // namespace

Text ProgramDir() {
  if (const std::optional<Text>& dir = ProgramDirOverride()) return *dir;
  return ExecutableDir();
}

void SetProgramDir(Text dir) {
  if (dir.empty()) {
    ProgramDirOverride().reset();
  } else {
    ProgramDirOverride() = WithoutTrailingSeparator(std::move(dir));
  }
  // The remembered choice was derived from the old program folder.
  ChosenAppDir().reset();
}

Text AppDir() {
  std::optional<Text>& chosen = ChosenAppDir();
  // An empty result is remembered too, since the optional then holds a value, so the choice is not
  // repeated.
  if (!chosen) chosen = ChooseAppDir();
  return *chosen;
}

Text MainSettingsPath() { return JoinPath(AppDir(), kMainSettingsName); }

bool EnsureAppDir() {
  const Text dir = AppDir();
  if (dir.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(ToUtf8(dir), error);
  // create_directories returns false without an error for a folder that already exists, so its
  // result is not used; the folder test decides.
  return !error && IsDirectory(dir);
}

std::optional<Text>& HelpDirOverride() {
  static std::optional<Text> dir;
  return dir;
}

void SetHelpDir(Text dir) {
  if (dir.empty()) {
    HelpDirOverride().reset();
  } else {
    HelpDirOverride() = std::move(dir);
  }
}

Text HelpDir() {
  // An override that is not a folder gives an empty text; the search below is not tried in its
  // place.
  if (const std::optional<Text>& dir = HelpDirOverride()) return IsDirectory(*dir) ? *dir : Text();
  const Text programDir = ProgramDir();
  for (TextView installed : InstalledHelpDirs()) {
    // From /usr/bin, "../share/quillet/help" leads to /usr/share/quillet/help.
    const Text dir = JoinPath(programDir, installed);
    if (IsDirectory(dir)) return dir;
  }
#ifdef QUILLET_SOURCE_HELP_DIR
  const Text source = FromUtf8(QUILLET_SOURCE_HELP_DIR);
  if (IsDirectory(source)) return source;
#endif
  return {};
}

Text HelpPagePath(int context) {
  static constexpr struct {
    int context;
    TextView page;
  } kPages[] = {
      {4, u"input-output.html"},  {5, u"conversion.html"},    {12, u"replacement.html"},
      {6, u"header-footer.html"}, {7, u"other-settings.html"}, {8, u"tool-menu.html"},
  };
  TextView page = u"index.html";
  for (const auto& entry : kPages)
    if (entry.context == context) page = entry.page;
  const Text dir = HelpDir();
  if (dir.empty()) return {};
  const Text path = JoinPath(dir, page);
  // A missing page gives an empty text, not the contents page.
  return IsRegularFile(path) ? path : Text();
}

Text CompleteSettingsPath(TextView path) {
  if (path.empty() || IsAbsolutePath(path)) return Text(path);
  return JoinPath(AppDir(), path);
}

}  // namespace quillet
