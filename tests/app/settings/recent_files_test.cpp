/*
 * Exercises the list of recently used files: paths are added newest first, turned into menu
 * captions, and saved to or loaded from numbered keys in an IniStore. The stores are used in
 * memory only, but Load checks the disk for each path, so tests that load create real files.
 * Adding, saving and loading follow different limits: the list may hold more paths than are saved,
 * and loading drops paths that no longer name a regular file.
 */
#include "app/settings/recent_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/settings/ini_store.h"
#include "util/utf.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

Text Numbered(const char* prefix, int n) { return FromUtf8(prefix + std::to_string(n)); }

class RecentFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("quillet-recent-files-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  Text PathOf(const std::string& name) const { return FromUtf8((root_ / name).string()); }
  // Creates an empty file and returns its path; Load keeps a path only if such a file exists.
  Text Touch(const std::string& name) const {
    std::ofstream(root_ / name) << "";
    return PathOf(name);
  }

  fs::path root_;
};

TEST_F(RecentFilesTest, TwentyFiveEntriesShowAndSaveTwenty) {
  RecentFiles history;
  for (int n = 1; n <= 25; ++n) history.Add(Numbered("/s/", n));
  // Adding does not trim the list; the limit of twenty applies on saving. An index outside the
  // list gives an empty text.
  EXPECT_EQ(history.Count(), 25);
  EXPECT_EQ(history.Get(0), u"/s/25");
  EXPECT_EQ(history.Get(25), u"");
  EXPECT_EQ(history.Get(-1), u"");

  const auto captions = history.MenuCaptions(u"/prog");
  for (const Text& caption : captions) EXPECT_FALSE(caption.empty());

  IniStore store(PathOf("h.ini"));
  history.Save(store, u"IniHistory");
  EXPECT_EQ(store.ReadString(u"IniHistory", u"File0", u""), u"/s/25");
  // The newest path, 25, is File0, so File19 is 25 - 19 = 6, and the five oldest are not stored.
  EXPECT_EQ(store.ReadString(u"IniHistory", u"File19", u""), u"/s/6");
  EXPECT_EQ(store.ReadString(u"IniHistory", u"File20", u"none"), u"none");
}

TEST_F(RecentFilesTest, SaveEmptiesTheKeysPastTheLastPath) {
  IniStore store(PathOf("h.ini"));
  // Fills every key first: with one path to save, File1 to File19 must be emptied, or the next
  // Load would go on to the stale "/old" entries.
  for (int n = 0; n < 20; ++n) store.WriteString(u"FileHistory", Numbered("File", n), u"/old");
  RecentFiles history;
  history.Add(u"/new");
  history.Save(store, u"");  // no section name: "FileHistory"
  EXPECT_EQ(store.ReadString(u"FileHistory", u"File0", u""), u"/new");
  for (int n = 1; n < 20; ++n) EXPECT_EQ(store.ReadString(u"FileHistory", Numbered("File", n), u"empty"), u"empty");
}

TEST_F(RecentFilesTest, AddingAFileAgainMovesItToTheFront) {
  RecentFiles history;
  history.Add(u"/a.ini");
  history.Add(u"/b.ini");
  history.Add(u"/a.ini");
  EXPECT_EQ(history.Count(), 2);
  EXPECT_EQ(history.Get(0), u"/a.ini");
  EXPECT_EQ(history.Get(1), u"/b.ini");
  history.Add(u"/A.ini");  // another file on this system
  EXPECT_EQ(history.Count(), 3);
}

TEST_F(RecentFilesTest, LoadSkipsVanishedFilesAndStopsAtTheFirstEmptyKey) {
  const Text a = Touch("a.ini"), b = Touch("b.ini"), c = Touch("c.ini");
  IniStore store(PathOf("h.ini"));
  store.WriteString(u"IniHistory", u"File0", a);
  store.WriteString(u"IniHistory", u"File1", PathOf("gone.ini"));
  store.WriteString(u"IniHistory", u"File2", root_.u16string());  // a folder, not a file
  store.WriteString(u"IniHistory", u"File3", b);
  // Missing files and folders are passed over, but an empty key ends the list: File5 is not loaded
  // although c.ini exists.
  store.WriteString(u"IniHistory", u"File4", u"");
  store.WriteString(u"IniHistory", u"File5", c);
  RecentFiles history;
  // Load replaces what the list held, so this entry must be gone afterwards.
  history.Add(u"/previous");
  history.Load(store, u"IniHistory");
  EXPECT_EQ(history.Count(), 2);
  EXPECT_EQ(history.Get(0), a);
  EXPECT_EQ(history.Get(1), b);
  EXPECT_TRUE(history.MenuEnabled());

  RecentFiles empty;
  empty.Load(store, u"");  // "FileHistory" holds nothing
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_FALSE(empty.MenuEnabled());
  for (const Text& caption : empty.MenuCaptions(u"/prog")) EXPECT_EQ(caption, u"");
}

TEST_F(RecentFilesTest, CaptionsNumberTheFirstTenAndShortenPathsBelowTheProgram) {
  RecentFiles history;
  // Added from 12 down to 1, so "/other/1" is the newest of these. The two paths added next push
  // it to index 2 and "/other/12" to index 13.
  for (int n = 12; n >= 1; --n) history.Add(Numbered("/other/", n));
  history.Add(u"/prog/sub/below.ini");
  history.Add(u"/prog2/beside.ini");
  history.RelativePath = true;

  // The folder is tidied before comparing: "/prog/./" matches paths below "/prog".
  const auto captions = history.MenuCaptions(u"/prog/./");
  EXPECT_EQ(captions[0], u"&1: /prog2/beside.ini");  // beside the folder, not below it
  EXPECT_EQ(captions[1], u"&2: sub/below.ini");
  EXPECT_EQ(captions[2], u"&3: /other/1");
  // The tenth entry takes the digit 0; later ones get three blanks instead of a number, which
  // keeps the paths aligned.
  EXPECT_EQ(captions[9], u"&0: /other/8");
  EXPECT_EQ(captions[10], u"   /other/9");
  EXPECT_EQ(captions[13], u"   /other/12");
  EXPECT_EQ(captions[14], u"");

  history.RelativePath = false;
  EXPECT_EQ(history.MenuCaptions(u"/prog")[1], u"&2: /prog/sub/below.ini");
  history.FullPath = false;
  EXPECT_EQ(history.MenuCaptions(u"/prog")[1], u"&2: below.ini");
}

}  // namespace
}  // namespace quillet
