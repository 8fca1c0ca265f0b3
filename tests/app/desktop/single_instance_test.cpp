/*
 * Tests the lock that lets one instance run at a time, and the socket through which a refused
 * instance asks the holder to come to the front. Acquire takes the lock or, when refused, sends
 * the request; the holder calls ListenForActivation after Acquire and collects requests with
 * TakeActivationRequests. The later tests cover which folder may hold the lock, and that a refused
 * folder lets the program run unlocked with a SkipReason.
 */
#include "app/desktop/single_instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/scoped_env.h"

namespace quillet {
namespace {

using quillet::testing::ScopedEnv;

constexpr char kLockName[] = "Quillet_is_running.lock";
constexpr char kSocketName[] = "Quillet_is_running.socket";

// dir_ must stay declared before runtime_, whose initializer reads its path. Each test gets a
// runtime folder of its own, so a real running instance does not disturb it.
class SingleInstanceTest : public ::testing::Test {
 protected:
  testing::TempDir dir_{"single-instance"};
  ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.Path()};
};

TEST_F(SingleInstanceTest, OnlyOneHolderUntilItIsGone) {
  // flock belongs to the open file description: a second object of the same process is
  // refused like another process would be.
  auto first = std::make_unique<SingleInstance>();
  ASSERT_TRUE(first->Acquire());
  EXPECT_EQ(first->SkipReason(), "");
  EXPECT_TRUE(first->Acquire()) << "asking again keeps the lock";

  SingleInstance second;
  EXPECT_FALSE(second.Acquire());
  EXPECT_EQ(second.SkipReason(), "");
  EXPECT_EQ(second.ListenForActivation(), -1) << "only the holder may take over the socket";

  // Destroying the holder releases the lock, and the object refused above can then take it.
  first.reset();
  EXPECT_TRUE(second.Acquire());
  EXPECT_TRUE(dir_.Exists(kLockName));
}

TEST_F(SingleInstanceTest, LockOfAKilledProcessIsFreeAtOnce) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child reports through the pipe once it has tried the lock, then sleeps until killed. It
  // never returns into the test runner, and no destructor releases its lock.
  if (child == 0) {
    SingleInstance held;
    const char answer = held.Acquire() ? 'y' : 'n';
    (void)!::write(ready[1], &answer, 1);
    while (true) ::pause();
  }
  ::close(ready[1]);
  char answer = 0;
  // The parent has closed its own write end, so a child that dies early gives end of file here
  // instead of a hang.
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(answer, 'y');

  SingleInstance mine;
  EXPECT_FALSE(mine.Acquire());
  ::kill(child, SIGKILL);
  // The signal only starts the child's end; once it is reaped, its descriptors are closed and the
  // lock is gone.
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_TRUE(mine.Acquire());
}

TEST_F(SingleInstanceTest, SecondInstanceAsksTheListeningFirstToComeToTheFront) {
  // A socket left by a crashed instance is replaced.
  dir_.Write(kSocketName, "stale");
  auto first = std::make_unique<SingleInstance>();
  ASSERT_TRUE(first->Acquire());
  const int fd = first->ListenForActivation();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(first->ListenForActivation(), fd);
  struct stat info {};
  ASSERT_EQ(::stat(dir_.PathOf(kSocketName).c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // With nothing waiting the call returns 0 at once instead of blocking.
  EXPECT_EQ(first->TakeActivationRequests(), 0);

  // Each refused Acquire leaves one request, so two rounds must count as 2 below.
  for (int i = 0; i < 2; ++i) {
    SingleInstance other;
    EXPECT_FALSE(other.Acquire());
  }
  pollfd watch{fd, POLLIN, 0};
  ASSERT_EQ(::poll(&watch, 1, 10000), 1) << "no request arrived";
  EXPECT_EQ(first->TakeActivationRequests(), 2);
  // Taking the requests empties the queue, so none is counted twice.
  EXPECT_EQ(first->TakeActivationRequests(), 0);

  first.reset();
  EXPECT_FALSE(dir_.Exists(kSocketName)) << "the socket goes with its instance";
}

// Without a usable $XDG_RUNTIME_DIR the lock lives in quillet-<uid> under $TMPDIR, which
// must be a private folder of this user: one planted by someone else is not trusted.
TEST_F(SingleInstanceTest, FolderUnderTheTemporaryFolderMustBePrivate) {
  struct Case {
    const char* name;
    std::optional<std::string> runtime;  // $XDG_RUNTIME_DIR
    void (*plant)(const std::string& folder);
    // Whether the folder is accepted and the lock file made in it.
    bool used;
  };
  // The umask can take bits off the mode given to mkdir, so the folder open to others gets its
  // mode from chmod.
  const Case cases[] = {
      {"created when missing", std::nullopt, [](const std::string&) {}, true},
      {"relative runtime folder ignored", "relative/run", [](const std::string&) {}, true},
      {"missing runtime folder ignored", "/nonexistent-quillet-runtime", [](const std::string&) {}, true},
      {"existing private folder", std::nullopt, [](const std::string& f) { ::mkdir(f.c_str(), 0700); }, true},
      {"open to others", std::nullopt,
       [](const std::string& f) {
         ::mkdir(f.c_str(), 0700);
         ::chmod(f.c_str(), 0755);
       },
       false},
      {"a file", std::nullopt, [](const std::string& f) { testing::WriteFile(f, ""); }, false},
      {"a link to a private folder", std::nullopt,
       [](const std::string& f) {
         ::mkdir((f + "-target").c_str(), 0700);
         (void)!::symlink((f + "-target").c_str(), f.c_str());
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so nothing planted earlier carries over.
    testing::TempDir temp("single-instance-tmp");
    ScopedEnv tmpdir("TMPDIR", temp.Path());
    ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
    const std::string folder = temp.PathOf("quillet-" + std::to_string(::getuid()));
    c.plant(folder);

    SingleInstance instance;
    EXPECT_TRUE(instance.Acquire()) << "a refused folder must not stop the run";
    EXPECT_EQ(instance.SkipReason().empty(), c.used) << instance.SkipReason();
    struct stat info {};
    // lstat follows links in the leading folders, so for the planted link this also shows that no
    // lock file was made in its target.
    const bool locked = ::lstat((folder + "/" + kLockName).c_str(), &info) == 0;
    EXPECT_EQ(locked, c.used);
    if (c.used) {
      ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0700u);
      // A lock file alone does not prove a lock; the refusal of a second instance does.
      SingleInstance second;
      EXPECT_FALSE(second.Acquire());
    }
  }
}

TEST_F(SingleInstanceTest, FolderOfAnotherUserIsRefused) {
  testing::TempDir temp("single-instance-tmp");
  ScopedEnv tmpdir("TMPDIR", temp.Path());
  ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
  const std::string folder = temp.PathOf("quillet-" + std::to_string(::getuid()));
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  // Giving a folder away normally takes root, so other users skip the test. The group stays as it
  // is (-1) and the mode is already 0700, which leaves the owner as the only reason to refuse.
  if (::chown(folder.c_str(), ::getuid() + 1, static_cast<gid_t>(-1)) != 0)
    GTEST_SKIP() << "cannot give a folder to another user here";

  SingleInstance instance;
  // True here means "go on running", not "locked"; SkipReason tells the two apart.
  EXPECT_TRUE(instance.Acquire());
  EXPECT_NE(instance.SkipReason(), "");
  EXPECT_FALSE(temp.Exists("quillet-" + std::to_string(::getuid()) + "/" + kLockName));
}

}  // namespace
}  // namespace quillet
