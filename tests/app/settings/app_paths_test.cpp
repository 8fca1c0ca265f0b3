/*
 * Checks where settings and help pages are looked for, using a scratch tree under the temporary
 * folder in place of an installed program. Tests lay out files or set environment variables, name
 * a program folder with SetProgramDir, then compare the paths derived from it. The program folder
 * is process-wide, and the settings folder chosen from it stays fixed until SetProgramDir is
 * called again. That call therefore has to come after the environment and files a check depends
 * on.
 */
#include "app/settings/app_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "util/path.h"
#include "util/utf.h"
#include "tests/support/scoped_env.h"

namespace quillet {
namespace {

using quillet::testing::ScopedEnv;

namespace fs = std::filesystem;

class AppPaths : public ::testing::Test {
 protected:
  // The process id keeps parallel runs apart, and the first remove_all clears what an aborted run
  // with the same id left behind.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("quillet-app-paths-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    SetProgramDir(Native("bin"));
  }
  void TearDown() override {
    // An empty program folder means the running executable's own folder again, so a later test
    // does not inherit a path that is about to be deleted.
    SetProgramDir(u"");
    fs::remove_all(root_);
  }

  Text Native(const std::string& name) const { return FromUtf8((root_ / name).string()); }

  fs::path root_;
};

TEST_F(AppPaths, ConfigFolderComesFromXdgConfigHomeThenHome) {
  const ScopedEnv home("HOME", (root_ / "home").string());
  {
    // The trailing slash must not show up in the result: "cfg/" still gives "cfg/quillet".
    const ScopedEnv config("XDG_CONFIG_HOME", (root_ / "cfg/").string());
    SetProgramDir(Native("bin"));
    EXPECT_EQ(AppDir(), Native("cfg/quillet"));
    EXPECT_EQ(MainSettingsPath(), Native("cfg/quillet/quillet.INI"));
    // Asking for the paths creates nothing on disk; EnsureAppDir does, and it also succeeds when
    // the folder is already there.
    EXPECT_FALSE(fs::exists(root_ / "cfg"));
    EXPECT_TRUE(EnsureAppDir());
    EXPECT_TRUE(fs::is_directory(root_ / "cfg/quillet"));
    EXPECT_TRUE(EnsureAppDir());
  }
  // Unset, empty or relative: the base-directory rules fall back to ~/.config.
  for (const std::optional<std::string>& value : {std::optional<std::string>(), std::optional<std::string>(""),
                                                 std::optional<std::string>("relative/cfg")}) {
    const ScopedEnv config("XDG_CONFIG_HOME", value);
    SetProgramDir(Native("bin"));
    EXPECT_EQ(AppDir(), Native("home/.config/quillet")) << value.value_or("(unset)");
  }
}

TEST_F(AppPaths, SettingsFileBesideTheProgramMakesItPortable) {
  const ScopedEnv config("XDG_CONFIG_HOME", (root_ / "cfg").string());
  std::ofstream(root_ / "bin" / "quillet.INI") << "[Option]\r\n";
  // Called after quillet.INI exists, because the choice between "bin" and the XDG folder is made
  // afresh after this call.
  SetProgramDir(Native("bin") + u"/");
  EXPECT_EQ(ProgramDir(), Native("bin"));
  EXPECT_EQ(AppDir(), Native("bin"));
  EXPECT_EQ(MainSettingsPath(), Native("bin/quillet.INI"));

  // Deleting the file (reset to defaults) does not move the settings for the rest of the run.
  fs::remove(root_ / "bin" / "quillet.INI");
  EXPECT_EQ(AppDir(), Native("bin"));
  SetProgramDir(Native("bin"));
  EXPECT_EQ(AppDir(), Native("cfg/quillet"));
}

TEST_F(AppPaths, CompleteSettingsPathPutsRelativeNamesInTheAppFolder) {
  const ScopedEnv config("XDG_CONFIG_HOME", (root_ / "cfg").string());
  SetProgramDir(Native("bin"));
  struct Case {
    Text given, expected;
  };
  const Case cases[] = {
      {u"my.ini", Native("cfg/quillet/my.ini")},
      {u"sub/設定.ini", Native("cfg/quillet/sub/設定.ini")},
      {u"/etc/other.ini", u"/etc/other.ini"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(CompleteSettingsPath(c.given), c.expected) << ToUtf8(c.given);
}

TEST_F(AppPaths, ProgramDirIsTheRunningExecutablesFolder) {
  SetProgramDir(u"");
  const Text dir = ProgramDir();
  ASSERT_TRUE(IsAbsolutePath(dir));
  EXPECT_NE(dir.back(), u'/');
  // Ties the test to its binary: the executable has to be named app_settings_tests.
  EXPECT_TRUE(IsRegularFile(dir + u"/app_settings_tests"));
}

TEST_F(AppPaths, HelpPagesComeFromTheInstalledShareFolder) {
  fs::create_directories(root_ / "share/quillet/help");
  std::ofstream(root_ / "share/quillet/help/index.html") << "<html>";
  std::ofstream(root_ / "share/quillet/help/conversion.html") << "<html>";
  const Text help = JoinPath(Native("bin"), u"../share/quillet/help");

  EXPECT_EQ(HelpDir(), help);
  EXPECT_EQ(HelpPagePath(5), JoinPath(help, u"conversion.html"));
  EXPECT_EQ(HelpPagePath(0), JoinPath(help, u"index.html"));
  EXPECT_EQ(HelpPagePath(99), JoinPath(help, u"index.html"));  // an unknown context: the contents
  EXPECT_EQ(HelpPagePath(4), u"");                               // a page that is missing

  // A program in <prefix>/libexec/quillet finds the same folder.
  fs::create_directories(root_ / "libexec/quillet");
  // One level up from here is libexec, which has no share folder, so "../share" alone would miss
  // the pages; they lie two levels up.
  SetProgramDir(Native("libexec/quillet"));
  EXPECT_TRUE(IsRegularFile(HelpPagePath(5)));
}

}  // namespace
}  // namespace quillet
