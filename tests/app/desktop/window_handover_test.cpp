// Handing the process over to the window program: whether a display answers, and the
// single-instance lock carried across exec.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/single_instance.h"
#include "app/desktop/window_handover.h"
#include "app/settings/app_paths.h"
#include "util/text.h"
#include "util/utf.h"
#include "tests/support/fake_display.h"
#include "tests/support/process_runner.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace quillet {
namespace {

using testing::AbstractListener;

TEST(WindowHandoverTest, DisplayUsableOnlyWhenTheServerAnswers) {
  const int number = 5000 + int(::getpid() % 1000);
  const std::string display = ":" + std::to_string(number);
  testing::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  {
    testing::ScopedEnv x("DISPLAY", display);
    EXPECT_FALSE(DisplayUsable());  // nothing listens
    AbstractListener server("/tmp/.X11-unix/X" + std::to_string(number));
    ASSERT_TRUE(server.ok());
    EXPECT_TRUE(DisplayUsable());
    testing::ScopedEnv screen("DISPLAY", display + ".0");
    EXPECT_TRUE(DisplayUsable());
  }
  for (const char* bad : {"", "nonsense", ":", ":-1"}) {
    testing::ScopedEnv x("DISPLAY", std::string(bad));
    EXPECT_FALSE(DisplayUsable()) << bad;
  }
  testing::ScopedEnv noX("DISPLAY", std::nullopt);
  testing::TempDir runtime("wayland");
  testing::ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.Path());
  testing::ScopedEnv missing("WAYLAND_DISPLAY", std::string("wayland-none"));
  EXPECT_FALSE(DisplayUsable());
}

// Standard output as a pipe for the length of one check, as a launcher leaves it.
template <typename Check>
bool WithOutputToAPipe(Check check) {
  int ends[2];
  if (::pipe(ends) != 0) return false;
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(ends[1], STDOUT_FILENO);
  const bool result = check();
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(ends[0]);
  ::close(ends[1]);
  return result;
}

// Standard output as a terminal for the length of one check, as a shell leaves it.
template <typename Check>
bool WithOutputToATerminal(Check check) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return false;
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(terminal, STDOUT_FILENO);
  const bool result = check();
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(terminal);
  ::close(master);
  return result;
}

TEST(WindowHandoverTest, ADesktopStartIsToldByTheLaunchersTokenAndADisplay) {
  const int number = 5000 + int(::getpid() % 1000);
  testing::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  testing::ScopedEnv x("DISPLAY", ":" + std::to_string(number));
  AbstractListener server("/tmp/.X11-unix/X" + std::to_string(number));
  ASSERT_TRUE(server.ok());
  const char* const tokens[] = {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN", "GIO_LAUNCHED_DESKTOP_FILE"};
  std::vector<std::unique_ptr<testing::ScopedEnv>> unset;
  for (const char* token : tokens) unset.push_back(std::make_unique<testing::ScopedEnv>(token, std::nullopt));

  EXPECT_FALSE(WithOutputToAPipe(StartedFromDesktop));  // a script or a terminal's pipe
  for (const char* token : tokens) {
    testing::ScopedEnv launched(token, std::string("launcher-token"));
    EXPECT_TRUE(WithOutputToAPipe(StartedFromDesktop)) << token;
    // A terminal inherited the token (a launcher's terminal, a shell started from the menu):
    // "quillet page.html" there prints the text instead of opening the window.
    EXPECT_FALSE(WithOutputToATerminal(StartedFromDesktop)) << token << " on a terminal";
    testing::ScopedEnv noDisplay("DISPLAY", std::string(":") + std::to_string(number + 1));
    EXPECT_FALSE(WithOutputToAPipe(StartedFromDesktop)) << token << " without a display";
  }
}

TEST(WindowHandoverTest, TheWindowKeepsTheInheritedLock) {
  testing::TempDir runtime("handover");
  testing::ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.Path());
  SingleInstance first;
  ASSERT_TRUE(first.Acquire());
  ASSERT_GE(first.LockDescriptor(), 0);

  // Another open file of the same lock file holds no lock: it is not taken over.
  const int other = ::open(runtime.PathOf("Quillet_is_running.lock").c_str(), O_RDWR | O_CLOEXEC);
  SingleInstance stranger;
  EXPECT_FALSE(stranger.AdoptLock(other));
  ::close(other);
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  EXPECT_FALSE(stranger.AdoptLock(devNull));
  ::close(devNull);

  // The descriptor exec carries over (here a duplicate of the same open file) is taken.
  SingleInstance window;
  EXPECT_TRUE(window.AdoptLock(::dup(first.LockDescriptor())));
  SingleInstance second;
  EXPECT_FALSE(second.Acquire());
}

// The window program takes the lock the unattended program handed over, and the variables
// that carried it are gone, so that programs the window starts (an editor, a sound player)
// neither see nor pass on a descriptor that is not theirs.
TEST(WindowHandoverTest, TheWindowAdoptsTheHandedOverLockAndClearsItsVariables) {
  testing::TempDir runtime("adopt");
  testing::ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.Path());
  SingleInstance first;
  ASSERT_TRUE(first.Acquire());
  const int inherited = ::dup(first.LockDescriptor());  // what exec carries over
  ASSERT_GT(inherited, 2);
  testing::ScopedEnv fd(kWindowLockFdVariable, std::to_string(inherited));
  testing::ScopedEnv dir(kWindowProgramDirVariable, runtime.Path());

  SingleInstance window;
  EXPECT_TRUE(TakeHandedOverLock(window));
  EXPECT_EQ(std::getenv(kWindowLockFdVariable), nullptr);
  EXPECT_EQ(std::getenv(kWindowProgramDirVariable), nullptr);
  EXPECT_EQ(window.LockDescriptor(), inherited);
  EXPECT_EQ(ProgramDir(), FromUtf8(runtime.Path()));
  SingleInstance second;
  EXPECT_FALSE(second.Acquire());

  // Nothing handed over (a window program started by hand): false, and the caller locks.
  SingleInstance unhanded;
  EXPECT_FALSE(TakeHandedOverLock(unhanded));
  SetProgramDir(Text());
}

// Without a display, both programs end as a job that is not ready ends: its status text,
// the usage, status 2; the window program never reaches Qt, which would abort.
TEST(WindowHandoverTest, WithoutADisplayBothProgramsEndWithTheStatusText) {
  testing::TempDir home("no-display");
  const std::string runtime = home.MakeDir("runtime");
  ::chmod(runtime.c_str(), 0700);
  testing::ProcessOptions options;
  options.Environment = testing::EnvironmentWith(
      {"XDG_CONFIG_HOME=" + home.MakeDir("config"), "XDG_RUNTIME_DIR=" + runtime, "HOME=" + home.Path(),
       "DISPLAY=:" + std::to_string(6000 + ::getpid() % 1000)},  // nothing listens there
      {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  for (const char* program : {"/quillet", "/quillet-window"}) {
    const testing::ProcessResult result = testing::RunProcess(QUILLET_BINARY_DIR + std::string(program), {}, options);
    EXPECT_EQ(result.ExitCode, 2) << program << result.Err;
    EXPECT_NE(result.Err.find("入力HTML文書を指定してください"), std::string::npos) << program;
    EXPECT_NE(result.Err.find("usage: quillet"), std::string::npos) << program;
  }
}

}  // namespace
}  // namespace quillet
