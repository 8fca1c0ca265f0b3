// The program's folders on Linux: the executable's folder from /proc, the configuration
// folder from the XDG variables, the home folder from HOME or the password database.
#include "app/settings/app_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "util/path.h"
#include "util/utf.h"

namespace quillet {

namespace {

constexpr TextView kAppFolderName = u"quillet";

std::optional<Text>& ProgramDirOverride() {
  static std::optional<Text> dir;
  return dir;
}

std::optional<Text>& ChosenAppDir() {
  static std::optional<Text> dir;
  return dir;
}

Text EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? FromUtf8(value) : Text();
}

Text ExecutableDir() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return DirName(FromUtf8(executable.string()));
}

Text HomeDir() {
  Text home = EnvironmentValue("HOME");
  if (IsAbsolutePath(home)) return home;
  const passwd* entry = ::getpwuid(::getuid());
  return entry && entry->pw_dir ? FromUtf8(entry->pw_dir) : Text();
}

// Without trailing separators, except for the root itself.
Text WithoutTrailingSeparator(Text dir) {
  while (dir.size() > 1 && dir.back() == kPathSeparator) dir.pop_back();
  return dir;
}

// A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules require.
Text ConfigHome() {
  const Text configHome = EnvironmentValue("XDG_CONFIG_HOME");
  if (IsAbsolutePath(configHome)) return configHome;
  const Text home = HomeDir();
  return home.empty() ? Text() : JoinPath(home, u".config");
}

Text ChooseAppDir() {
  const Text programDir = ProgramDir();
  if (IsRegularFile(JoinPath(programDir, kMainSettingsName))) return programDir;
  const Text configHome = ConfigHome();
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
  ChosenAppDir().reset();
}

Text AppDir() {
  std::optional<Text>& chosen = ChosenAppDir();
  if (!chosen) chosen = ChooseAppDir();
  return *chosen;
}

Text MainSettingsPath() { return JoinPath(AppDir(), kMainSettingsName); }

bool EnsureAppDir() {
  const Text dir = AppDir();
  if (dir.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(ToUtf8(dir), error);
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
  if (const std::optional<Text>& dir = HelpDirOverride()) return IsDirectory(*dir) ? *dir : Text();
  const Text programDir = ProgramDir();
  for (TextView installed : {u"../share/quillet/help", u"../../share/quillet/help"}) {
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
  return IsRegularFile(path) ? path : Text();
}

Text CompleteSettingsPath(TextView path) {
  if (path.empty() || IsAbsolutePath(path)) return Text(path);
  return JoinPath(AppDir(), path);
}

}  // namespace quillet
