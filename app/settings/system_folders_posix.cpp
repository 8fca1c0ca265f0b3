// The program's folders on POSIX and Linux: the executable's folder from /proc, the
// configuration folder from the XDG variables, the home folder from HOME or the password
// database, the help manual in <prefix>/share.
#include "app/settings/system_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "util/path.h"
#include "util/utf.h"

namespace quillet {
namespace {

Text EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? FromUtf8(value) : Text();
}

Text HomeDir() {
  Text home = EnvironmentValue("HOME");
  if (IsAbsolutePath(home)) return home;
  const passwd* entry = ::getpwuid(::getuid());
  return entry && entry->pw_dir ? FromUtf8(entry->pw_dir) : Text();
}

}  // namespace

Text ExecutableDir() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return DirName(FromUtf8(executable.string()));
}

// A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules require.
Text UserConfigDir() {
  const Text configHome = EnvironmentValue("XDG_CONFIG_HOME");
  if (IsAbsolutePath(configHome)) return configHome;
  const Text home = HomeDir();
  return home.empty() ? Text() : JoinPath(home, u".config");
}

// The executable in <prefix>/bin or <prefix>/libexec/quillet.
std::span<const TextView> InstalledHelpDirs() {
  static constexpr std::array<TextView, 2> kDirs{u"../share/quillet/help", u"../../share/quillet/help"};
  return kDirs;
}

}  // namespace quillet
