/*
 * Checks how output names and paths are built from a document's address, path or title. Most tests
 * are tables: each row holds an input and the expected text, and a loop runs the rows through the
 * function. The small rules come first, for addresses, titles, path parts and folders, and the
 * later tests check the full paths and previews that combine them. Tests whose result depends on
 * what is on disk use the NamingFolder fixture, and in them order matters, because a file made
 * half-way changes what the next call returns.
 */
#include "job/naming.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "job/messages.h"
#include "util/utf.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class NamingFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps two runs at the same time apart, and the test name keeps tests of one
    // run apart.
    root_ = fs::temp_directory_path() /
            ("quillet-naming-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a run that was killed may have left a folder of this name, and
    // its files would shift the serial numbers expected here.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // The folder as a path text with its trailing "/".
  Text Folder() const { return FromUtf8(root_.string()) + u"/"; }
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // when the next naming call looks for it.
  void MakeFile(const std::string& name, const std::string& content = "x") const {
    std::ofstream(root_ / name, std::ios::binary) << content;
  }

  fs::path root_;
};

// The query goes first, then the extension, and only then do the other dots become "_" and slashes
// "-". So "Host.Local/a.b/c.cgi?q=a/b.c" loses "?q=a/b.c", then ".cgi", and ends as
// "Host_Local-a_b-c". With the query still there, its last dot would be taken for the extension's.
// The scheme matches in either case, while ftp and file addresses pass through unchanged.
TEST(NameFromUrl, AddressesBecomeOneFileNameAndPathsStayAsTheyAre) {
  const struct {
    Text item, name;
  } cases[] = {
      {u"https://host.local/dir/page.html?x=1", u"host_local-dir-page"},
      {u"http://host.local/dir/", u"host_local-dir-"},
      {u"http://host.local", u"host"},  // ".local" is taken for an extension
      {u"http://host:8080/x", u"host:8080-x"},
      {u"HTTPS://Host.Local/a.b/c.cgi?q=a/b.c", u"Host_Local-a_b-c"},
      {u"http://", u""},
      {u"/docs/page.html", u"/docs/page.html"},
      {u"/docs/link.url", u"/docs/link.url"},
      {u"file:///docs/a.html", u"file:///docs/a.html"},
      {u"ftp://host/x.txt", u"ftp://host/x.txt"},
  };
  // EXPECT_EQ lets the loop go on after a failure, so the item is printed to tell which row it
  // was.
  for (const auto& c : cases) EXPECT_EQ(NameFromUrl(c.item), c.name) << ToUtf8(c.item);
}

TEST(NameFromTitle, CharactersBlanksTrimAndLimit) {
  const Text grin = u"\U0001F600";  // a surrogate pair
  const struct {
    Text title;
    // Without lookAlikes, characters such as "/" and "?" are dropped; with it they become their
    // full-width forms. With underscores, blanks become "_", ideographic ones included.
    bool lookAlikes, underscores;
    // The limit is text, so a row can hold something that is not a number. It counts UTF-16 units:
    // the emoji after "ab" takes units 3 and 4, so a limit of 3 leaves "ab" and a limit of 4 keeps
    // it whole.
    Text limit, name;
  } cases[] = {
      {u"A/B: C?", false, false, u"40", u"AB C"},
      {u"A/B: C?", true, false, u"40", u"A／B： C？"},
      {u"A/B: C?", true, true, u"40", u"A／B：_C？"},
      {u".\\/:*?\"<>|", true, false, u"40", u"．￥／：＊？”＜＞｜"},
      {u".\\/:*?\"<>|", false, false, u"40", u"untitled"},
      {u"report v1.2", false, false, u"40", u"report v12"},  // never an extension of its own
      {u"", false, false, u"40", u"untitled"},
      {u" \t\x01\r\n ", false, false, u"40", u"untitled"},
      {u"  a b  ", false, true, u"40", u"__a_b__"},  // turned into "_" before the trim
      {u"　a　", false, false, u"40", u"　a　"},     // ideographic spaces are not trimmed
      {u"　a　", false, true, u"40", u"_a_"},
      {u"0123456789", false, false, u"8", u"01234567"},
      {u"0123456789", false, false, u"abc", u"01234567"},  // not a number: 8
      {u"0123456789", false, false, u"", u"01234567"},
      {u"0123456789", false, false, u"200", u"0123456789"},
      {u"0123456789", false, false, u"0", u"untitled"},
      {u"ab cd", false, false, u"3", u"ab "},  // the cut comes after the trim
      {u"ab" + grin + u"c", false, false, u"3", u"ab"},  // half a character is not kept
      {u"ab" + grin + u"c", false, false, u"4", u"ab" + grin},
  };
  for (const auto& c : cases) {
    // The values go in by position and the first two are both bool, so swapping them would still
    // compile.
    const TitleNameOptions options{c.lookAlikes, c.underscores, c.limit};
    EXPECT_EQ(NameFromTitle(c.title, options), c.name)
        << ToUtf8(c.title) << " limit " << ToUtf8(c.limit) << " " << c.lookAlikes << c.underscores;
  }
}

// The folder keeps its trailing "/", so folder and file name joined give the path back in each
// row. Only the last extension goes, and a dot in a folder name, as in "/a.d/readme", does not
// start one. A name like ".profile" counts as all extension.
TEST(PathRules, FolderFileNameAndExtension) {
  const struct {
    Text path, folder, fileName, withoutExtension;
  } cases[] = {
      {u"/docs/page.html", u"/docs/", u"page.html", u"/docs/page"},
      {u"/a.d/readme", u"/a.d/", u"readme", u"/a.d/readme"},
      {u"page.tar.gz", u"", u"page.tar.gz", u"page.tar"},
      {u"host:8080-x", u"", u"host:8080-x", u"host:8080-x"},
      {u"/out/", u"/out/", u"", u"/out/"},
      {u"/out/.profile", u"/out/", u".profile", u"/out/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FolderPart(c.path), c.folder) << ToUtf8(c.path);
    EXPECT_EQ(FileNamePart(c.path), c.fileName) << ToUtf8(c.path);
    EXPECT_EQ(RemoveExtension(c.path), c.withoutExtension) << ToUtf8(c.path);
    // Replacing also adds an extension where there was none: "/a.d/readme" becomes
    // "/a.d/readme.txt".
    EXPECT_EQ(ReplaceExtension(c.path, u".txt"), c.withoutExtension + u".txt") << ToUtf8(c.path);
  }
}

// The extension is kept without dots because the path functions put in the dot themselves: "txt"
// gives "page.txt".
TEST(RemoveDots, ExtensionEditHoldsNoDots) {
  EXPECT_EQ(RemoveDots(u"t.x.t"), u"txt");
  EXPECT_EQ(RemoveDots(u".."), u"");
  EXPECT_EQ(RemoveDots(u"md"), u"md");
}

TEST(OutputFolder, ChosenFolderOrTheInputsFolderWithASeparator) {
  // Path functions join folder and name with nothing in between, so either spelling of the folder
  // must come out with exactly one "/".
  EXPECT_EQ(OutputFolder(kDestChosenFolder, u"/chosen", u"/src"), u"/chosen/");
  EXPECT_EQ(OutputFolder(kDestChosenFolder, u"/chosen/", u"/src"), u"/chosen/");
  EXPECT_EQ(OutputFolder(kDestSourceFolder, u"/chosen", u"/src"), u"/src/");
  EXPECT_EQ(OutputFolder(kDestClipboard, u"/chosen", u""), u"");
  EXPECT_EQ(OutputFolder(kDestChosenFolder, u"", u"/src"), u"");
}

// The number rises from 1 until a name is free: doc.txt and doc(1).txt are taken, so the answer is
// doc(2).txt. It goes before the last dot, or at the end of a name without one.
TEST_F(NamingFolder, UniqueNameCountsFilesNotFolders) {
  MakeFile("doc.txt");
  MakeFile("doc(1).txt");
  MakeFile("readme");
  MakeFile("a.b");
  fs::create_directory(root_ / "sub.txt");
  // Nothing creates "gone", so a check that follows links would call link.txt free. The lookup has
  // to see the link itself.
  fs::create_symlink(root_ / "gone", root_ / "link.txt");  // a dangling link is in the way too
  const struct {
    Text name, unique;
  } cases[] = {
      {u"doc.txt", u"doc(2).txt"}, {u"readme", u"readme(1)"}, {u"a.b", u"a(1).b"},
      {u"sub.txt", u"sub.txt"},    {u"new.txt", u"new.txt"},  {u"link.txt", u"link(1).txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(UniqueName(Folder() + c.name), Folder() + c.unique) << ToUtf8(c.name);
}

TEST(PerDocumentPath, DestinationBaseAndExtension) {
  // The rows rely on the default options dropping special characters and keeping blanks, as "A/B:
  // C?" becoming "AB C" shows.
  const TitleNameOptions titles;
  const struct {
    Text item, title;
    int destination;
    Text ext;
    bool titleToName;
    Text path;
  } cases[] = {
      {u"/docs/page.html", u"T", kDestSourceFolder, u"txt", false, u"/docs/page.txt"},
      {u"/docs/link.url", u"T", kDestSourceFolder, u"txt", false, u"/docs/link.txt"},
      {u"/docs/readme", u"T", kDestSourceFolder, u"txt", false, u"/docs/readme.txt"},
      {u"/docs/page.html", u"T", kDestSourceFolder, u"", false, u"/docs/page."},
      {u"/docs/page.html", u"T", kDestChosenFolder, u"md", false, u"/out/page.md"},
      {u"https://host.local/dir/page.html", u"T", kDestChosenFolder, u"txt", false,
       u"/out/host_local-dir-page.txt"},
      {u"http://host:8080/x", u"T", kDestChosenFolder, u"txt", false, u"/out/host:8080-x.txt"},
      {u"/docs/page.html", u"A/B: C?", kDestSourceFolder, u"txt", true, u"/docs/AB C.txt"},
      {u"/docs/page.html", u"v1.2", kDestChosenFolder, u"txt", true, u"/out/v12.txt"},
      {u"https://host.local/", u"", kDestChosenFolder, u"txt", true, u"/out/untitled.txt"},
  };
  for (const auto& c : cases) {
    // Serial numbers are off, so the expected paths do not depend on which files the machine
    // happens to have. "/out/" is passed for every row but shows up only where the chosen folder
    // is the destination.
    EXPECT_EQ(PerDocumentPath(c.item, c.title, c.destination, u"/out/", c.ext, c.titleToName, false, titles), c.path)
        << ToUtf8(c.item);
  }
}

// Two documents with the same title: the second overwrites the first unless serial numbers
// are on, because the first file exists by the time the second is named.
TEST_F(NamingFolder, SameTitleTwiceGetsASerialNumberOnlyWhenAsked) {
  const TitleNameOptions titles;
  // Serial numbers are already on here, yet the folder is empty, so the plain name comes back.
  const Text first = PerDocumentPath(u"/a.html", u"Same", kDestChosenFolder, Folder(), u"txt", true, true, titles);
  EXPECT_EQ(first, Folder() + u"Same.txt");
  // Stands in for writing the first document, since a number is given only when a file is found at
  // the path.
  MakeFile("Same.txt");
  EXPECT_EQ(PerDocumentPath(u"/b.html", u"Same", kDestChosenFolder, Folder(), u"txt", true, false, titles), first);
  EXPECT_EQ(PerDocumentPath(u"/b.html", u"Same", kDestChosenFolder, Folder(), u"txt", true, true, titles),
            Folder() + u"Same(1).txt");
}

TEST_F(NamingFolder, SingleOutputPathTakesTheTypedName) {
  EXPECT_EQ(SingleOutputPath(Folder(), u"joined", u"txt", false), Folder() + u"joined.txt");
  EXPECT_EQ(SingleOutputPath(Folder(), u"joined", u"", false), Folder() + u"joined.");
  // The typed name is used whole: ".b" is not taken for an extension to replace, unlike the
  // extension of an input path in PerDocumentPath.
  EXPECT_EQ(SingleOutputPath(u"", u"a.b", u"txt", false), u"a.b.txt");
  MakeFile("joined.txt");
  EXPECT_EQ(SingleOutputPath(Folder(), u"joined", u"txt", false), Folder() + u"joined.txt");
  EXPECT_EQ(SingleOutputPath(Folder(), u"joined", u"txt", true), Folder() + u"joined(1).txt");
}

TEST_F(NamingFolder, PreviewReadsTheTitleOfAnExistingHtmlFileOnly) {
  MakeFile("doc.html", "<html><head><title>Page: One</title></head><body>x</body></html>");
  MakeFile("UP.SHTML", "<head><title>Upper</title></head>");
  MakeFile("link.url", "[InternetShortcut]\r\nURL=http://host.local/\r\n");
  // This file holds a title too, so the placeholder expected for it shows that the extension
  // decides, not the content.
  MakeFile("notes.txt", "<head><title>Notes</title></head>");
  // A folder with an HTML name must give the placeholder as well, so the name alone is not enough.
  fs::create_directory(root_ / "dir.html");
  const Text placeholder = messages::kTitlePlaceholder;
  const TitleNameOptions titles;
  const struct {
    Text src, name;
  } cases[] = {
      {Folder() + u"doc.html", u"Page One"},
      {u"file://" + Folder() + u"doc.html", u"Page One"},
      {u"FILE://" + Folder() + u"doc.html#top", u"Page One"},
      {Folder() + u"UP.SHTML", u"Upper"},
      {Folder() + u"missing.html", placeholder},
      {Folder() + u"link.url", placeholder},
      {Folder() + u"notes.txt", placeholder},
      {Folder() + u"dir.html", placeholder},
      {u"https://host.local/page.html", placeholder},
  };
  for (const auto& c : cases) {
    const NamePreview preview = PreviewName(c.src, true, titles);
    EXPECT_EQ(preview.Name, c.name) << ToUtf8(c.src);
    EXPECT_EQ(preview.IsPlaceholder, c.name == placeholder) << ToUtf8(c.src);
  }
}

TEST(PreviewName, WithoutTitlesShowsTheItemsNameWithoutExtension) {
  const struct {
    Text src, name;
  } cases[] = {
      {u"/docs/page.html", u"page"},
      {u"/docs/readme", u"readme"},
      {u"https://host.local/dir/page.html?x=1", u"host_local-dir-page"},
      {u"http://host:8080/x", u"host:8080-x"},
      {u"file:///docs/a.html#top", u"a"},
  };
  for (const auto& c : cases) {
    const NamePreview preview = PreviewName(c.src, false, TitleNameOptions{});
    EXPECT_EQ(preview.Name, c.name) << ToUtf8(c.src);
    EXPECT_FALSE(preview.IsPlaceholder);
  }
}

}  // namespace
}  // namespace quillet
