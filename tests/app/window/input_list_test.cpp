// The window-free rules of the input list: finding files, ordering, normalising, dragging.
#include "app/window/input_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "util/utf.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

class FindFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("quillet-find-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const char* file : {"b.html", "a.htm", "Upper.SHTML", "notes.txt", ".hidden.html", "sub2/z.html",
                             "sub1/y.html", "sub1/deep/x.html", ".git/h.html"}) {
      fs::create_directories((root_ / file).parent_path());
      std::ofstream(root_ / file) << "x";
    }
    // Neither a link back up the tree nor a link to a sibling folder is followed.
    fs::create_directory_symlink("..", root_ / "sub1" / "loop");
    fs::create_directory_symlink("sub2", root_ / "link");
    // A link to a file is a file; a pipe would stall the reader and is left out.
    fs::create_symlink("b.html", root_ / "c.html");
    ::mkfifo((root_ / "pipe.html").c_str(), 0600);
  }
  void TearDown() override { fs::remove_all(root_); }

  Text Root() const { return FromUtf8(root_.string()); }
  // The found paths relative to the root.
  std::vector<std::string> Find(TextView folder, TextView mask, bool recursive) const {
    StringList found;
    FindFiles(folder, mask, found, recursive);
    std::vector<std::string> relative;
    for (const Text& path : found) relative.push_back(ToUtf8(path).substr(root_.string().size() + 1));
    return relative;
  }

  fs::path root_;
};

TEST_F(FindFilesTest, SubfoldersComeFirstInNameOrder) {
  EXPECT_EQ(Find(Root(), kHtmlMask, true),
            (std::vector<std::string>{"sub1/deep/x.html", "sub1/y.html", "sub2/z.html", "Upper.SHTML", "a.htm",
                                      "b.html", "c.html"}));
}

TEST_F(FindFilesTest, WithoutRecursionOnlyTheFolderItself) {
  const std::vector<std::string> own{"Upper.SHTML", "a.htm", "b.html", "c.html"};
  EXPECT_EQ(Find(Root(), kHtmlMask, false), own);
  EXPECT_EQ(Find(Root() + u"/", kHtmlMask, false), own);  // no doubled separator
}

TEST_F(FindFilesTest, EmptyMaskTakesEveryVisibleFile) {
  EXPECT_EQ(Find(Root(), u"", false),
            (std::vector<std::string>{"Upper.SHTML", "a.htm", "b.html", "c.html", "notes.txt"}));
}

TEST_F(FindFilesTest, MissingOrNonFolderAddsNothing) {
  StringList found{u"kept"};
  FindFiles(Root() + u"/missing", kHtmlMask, found, true);
  FindFiles(Root() + u"/b.html", kHtmlMask, found, true);
  FindFiles(u"", kHtmlMask, found, true);
  FindFiles(Root() + Text(1, u'\0') + u"x", kHtmlMask, found, true);
  EXPECT_EQ(found, StringList{u"kept"});
}

TEST(MatchesMaskTest, WildcardsIgnoreCase) {
  struct Case {
    const char16_t* name;
    const char16_t* mask;
    bool matches;
  } cases[] = {
      {u"a.htm", u"*.*htm*", true},   {u"a.HTML", u"*.*htm*", true},     {u"a.shtml", u"*.*htm*", true},
      {u"a.txt", u"*.*htm*", false},  {u"htm", u"*.*htm*", false},       {u"file1.html", u"FILE?.html", true},
      {u"file10.html", u"file?.html", false}, {u"anything", u"", true},  {u"abc", u"a*b*c*d", false},
      {u"abc", u"abc", true},         {u"abcd", u"abc", false},          {u"ÄB.html", u"äb.*", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << ToUtf8(c.name) << " " << ToUtf8(c.mask);
  }

  // Many stars against a long name that cannot match must not take exponential time.
  EXPECT_FALSE(MatchesMask(Text(5000, u'a'), u"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"));
}

TEST(CompareEntriesTest, NaturalAndPlainOrders) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int natural, plain;
  } cases[] = {
      {u"file2.htm", u"file10.htm", -1, 1},
      {u"File2", u"file2", 0, 0},
      {u"a01", u"a1", 0, -1},
      {u"x99999999999999999999", u"x100000000000000000000", -1, 1},  // beyond any integer type
      {u"abc", u"abcd", -1, -1},
      {u"a_", u"aB", 1, 1},
      {u"ä", u"Ä", 0, 1},  // only A to Z ignore case in the plain order
      {u"file.htm", u"file1.htm", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.a) + " / " + ToUtf8(c.b));
    EXPECT_EQ(CompareEntries(c.a, c.b, true), c.natural);
    EXPECT_EQ(CompareEntries(c.b, c.a, true), -c.natural);
    EXPECT_EQ(CompareEntries(c.a, c.b, false), c.plain);
    EXPECT_EQ(CompareEntries(c.b, c.a, false), -c.plain);
  }
}

TEST(SortEntriesTest, SortsByEitherOrder) {
  StringList entries{u"doc10.html", u"Doc9.html", u"doc1.html", u"a.html"};
  SortEntries(entries, true);
  EXPECT_EQ(entries, (StringList{u"a.html", u"doc1.html", u"Doc9.html", u"doc10.html"}));
  SortEntries(entries, false);
  EXPECT_EQ(entries, (StringList{u"a.html", u"doc1.html", u"doc10.html", u"Doc9.html"}));
}

TEST(NormaliseItemTest, QuotesAndFileAddresses) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"file:///home/a%20b.html", u"/home/a b.html"},
      {u"FILE:///home/x.html", u"/home/x.html"},
      {u"file:/home/x.html", u"/home/x.html"},
      {u"\"file:///tmp/%20x%2520\"", u"/tmp/ x%2520"},  // no other escape is decoded
      {u"\"/home/q r.html\"", u"/home/q r.html"},
      {u"\"", u"\""},
      {u"\"\"", u""},
      {u"/home/a%20b.html", u"/home/a%20b.html"},  // a plain path may hold "%20" in its name
      {u"http://example.com/a%20b", u"http://example.com/a%20b"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(NormaliseItem(input), expected) << ToUtf8(input);
}

TEST(ContainsNoCaseTest, IgnoresLetterCase) {
  const StringList entries{u"/a/Index.HTML", u"http://x/"};
  EXPECT_TRUE(ContainsNoCase(entries, u"/a/index.html"));
  EXPECT_FALSE(ContainsNoCase(entries, u"/a/index.htm"));
}

TEST(MoveSelectedToTest, DropsTheSelectionOnTheTarget) {
  struct Case {
    std::vector<int> selected;
    int target;
    const char* expected;
    int focus;
  } cases[] = {
      {{1}, 3, "acdbe", 3},       // down: right after the target
      {{3}, 1, "adbce", 1},       // up: right before it
      {{0, 4}, 2, "bcaed", 2},    // both sides: right after it
      {{0, 3, 4}, 3, "bcade", 3},  // target and all below it taken: the block goes to the end
      {{}, 2, "abcde", -1},
      {{0, 1, 2, 3, 4}, 2, "abcde", -1},
      {{1}, 5, "abcde", -1},
      {{1}, -1, "abcde", -1},
  };
  for (const Case& c : cases) {
    ListControl list;
    for (char16_t letter : Text(u"abcde")) list.Add(Text(1, letter));
    for (int index : c.selected) list.selected[size_t(index)] = true;
    MoveSelectedTo(list, c.target);
    Text order;
    for (const Text& item : list.items) order += item;
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(ToUtf8(order), c.expected);
    EXPECT_EQ(list.itemIndex, c.focus);
    if (c.focus >= 0) {
      EXPECT_EQ(list.SelCount(), 0);
    }
    EXPECT_EQ(list.selected.size(), list.items.size());
  }
}

}  // namespace
}  // namespace quillet
