/*
 * Checks path functions in two groups: the first test works on text alone and touches no disk, the
 * second builds a small tree with Japanese names under the system's temporary folder and queries
 * it. Names are created as UTF-8 bytes and queried as UTF-16, so the answers also depend on the
 * conversion.
 */
#include "util/path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "util/utf.h"

namespace quillet {
namespace {

TEST(Path, PartsOfAPath) {
  struct Case {
    std::u16string path, dir, base, extension;
  };
  // In "/a.d/readme" the last dot (index 2) comes before the last separator (index 4), so it
  // belongs to the folder and there is no extension; ".profile" has its dot at index 0 and is all
  // extension.
  const Case cases[] = {
      {u"/docs/page.html", u"/docs", u"page.html", u".html"},
      {u"page.tar.gz", u"", u"page.tar.gz", u".gz"},
      {u"/a.d/readme", u"/a.d", u"readme", u""},
      {u"/page", u"/", u"page", u""},
      {u"/", u"/", u"", u""},
      {u"a//b", u"a", u"b", u""},
      {u"dir/", u"dir", u"", u""},
      {u".profile", u"", u".profile", u".profile"},
      {u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirName(c.path), c.dir) << ToUtf8(c.path);
    EXPECT_EQ(BaseName(c.path), c.base) << ToUtf8(c.path);
    EXPECT_EQ(Extension(c.path), c.extension) << ToUtf8(c.path);
  }
  EXPECT_TRUE(IsAbsolutePath(u"/x"));
  EXPECT_FALSE(IsAbsolutePath(u"x/y"));
  EXPECT_FALSE(IsAbsolutePath(u""));
  EXPECT_EQ(JoinPath(u"/out", u"a.txt"), u"/out/a.txt");
  EXPECT_EQ(JoinPath(u"/out/", u"a.txt"), u"/out/a.txt");
  EXPECT_EQ(JoinPath(u"", u"a.txt"), u"a.txt");
}

TEST(Path, QueriesTakeUnicodeNames) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "quillet-path-test";
  // The folder name is fixed, so leftovers of an interrupted run are cleared first.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "フォルダ");
  std::ofstream(root / "フォルダ" / "文書.html") << "x";
  const std::u16string dir = FromUtf8(root.string()) + u"/フォルダ";
  const std::u16string file = dir + u"/文書.html";

  EXPECT_TRUE(IsDirectory(dir));
  EXPECT_FALSE(IsRegularFile(dir));
  EXPECT_TRUE(IsRegularFile(file));
  EXPECT_FALSE(IsDirectory(file));
  EXPECT_TRUE(PathExists(file));
  EXPECT_FALSE(PathExists(dir + u"/none"));
  EXPECT_FALSE(PathExists(u""));
  EXPECT_FALSE(IsRegularFile(file + u"/below"));  // an error, not an exception
  // A NUL must not cut the name short and let it stand for the existing file.
  EXPECT_FALSE(PathExists(file + std::u16string(1, u'\0') + u".txt"));
  EXPECT_FALSE(IsDirectory(dir + std::u16string(1, u'\0') + u"x"));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace quillet
