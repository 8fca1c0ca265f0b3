// The input list's handlers on the window model: adding, removing, ordering, copying, list
// files and drops.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "app/window/main_window_model.h"
#include "fake_platform.h"
#include "util/utf.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

// Calls the window model's list handlers and compares HtmFileList afterwards: the texts and their
// order, itemIndex for the focused row, and the selected flags, which run parallel to the items.
// The fixture gives each test an empty folder, a fresh platform and a fresh model. SetItems and
// Select put the list into a starting state directly, without going through the handlers under
// test. Many entries are made-up paths; tests of list files and folder drops use real files under
// dir_.
class ListHandlersTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("quillet-list-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that broke off may have left a folder of the same name, and its files would turn up in
    // the folder searches.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Text Path(const std::string& relative) const { return FromUtf8((dir_ / relative).string()); }
  // Creates parent folders as needed and returns the full path, in the form a list entry has.
  Text MakeFile(const std::string& relative) const {
    fs::create_directories((dir_ / relative).parent_path());
    std::ofstream(dir_ / relative) << "<p>x";
    return Path(relative);
  }
  // Binary mode keeps the byte order mark and the "\r\n" line ends exactly as written.
  std::string ReadBytes(const std::string& relative) const {
    std::ifstream in(dir_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void SetItems(StringList items) { model_.HtmFileList.SetItems(std::move(items)); }
  // Adds to the selection and leaves itemIndex alone, as focus and selection are separate. The
  // rows must exist, because the index is not checked.
  void Select(std::initializer_list<int> rows) {
    for (int row : rows) model_.HtmFileList.selected[size_t(row)] = true;
  }
  const StringList& Items() const { return model_.HtmFileList.items; }

  fs::path dir_;
  FakePlatform platform_;
  // Must stay below platform_: members are built in declaration order and destroyed in reverse, so
  // the platform outlives the model that was given it.
  MainWindowModel model_{platform_};
};

TEST_F(ListHandlersTest, TypedFileAddressBecomesAPlainPath) {
  model_.InputBtnClick(u"file:///home/me/a%20b.html");
  model_.InputBtnClick(u"\"/HOME/ME/A B.HTML\"");  // the same entry in other letter case
  model_.InputBtnClick(u"");                        // Cancel
  EXPECT_EQ(Items(), StringList{u"/home/me/a b.html"});
  EXPECT_TRUE(model_.CanConvert);
}

TEST_F(ListHandlersTest, PasteAddsNewNonEmptyLines) {
  SetItems({u"/x/A.html"});
  platform_.hasClipboardText = true;
  // Four cases in one text: a known entry in other letter case, an empty line, a new entry ended
  // by a bare "\n", and a line of white space. Just "/x/b.html" is added.
  platform_.clipboard = u"/x/a.html\r\n\r\n/x/b.html\n \t\r";
  model_.PasteBtnClick();
  EXPECT_EQ(Items(), (StringList{u"/x/A.html", u"/x/b.html"}));

  platform_.hasClipboardText = false;
  // The fake still holds a text here, but reports that there is none, so Ctrl+V must add nothing.
  platform_.clipboard = u"/x/c.html";
  model_.HtmFileListKeyDown(u"Ctrl+V");
  EXPECT_EQ(Items().size(), 2u);
}

TEST_F(ListHandlersTest, KeysDeleteOrPasteOnlyWithoutOtherModifiers) {
  struct Case {
    const char16_t* key;
    size_t countAfter;
  } cases[] = {{u"DEL", 2}, {u"Shift+DEL", 5}, {u"Ctrl+DEL", 5}, {u"Ctrl+V", 6}, {u"Shift+Ctrl+V", 5}, {u"V", 5}};
  platform_.hasClipboardText = true;
  platform_.clipboard = u"/new.html";
  // Five entries with three selected make the outcome readable from the count: 2 after a deletion,
  // 6 after a paste, 5 when the key is ignored.
  for (const Case& c : cases) {
    SetItems({u"a", u"b", u"c", u"d", u"e"});
    Select({1, 2, 4});
    model_.HtmFileListKeyDown(c.key);
    EXPECT_EQ(Items().size(), c.countAfter) << ToUtf8(c.key);
  }
}

TEST_F(ListHandlersTest, DeleteRemovesTheSelectionAndKeepsTheFocusedEntry) {
  SetItems({u"a", u"b", u"c", u"d", u"e"});
  model_.HtmFileList.itemIndex = 3;
  Select({0, 1, 4});
  model_.DelBtnClick();
  EXPECT_EQ(Items(), (StringList{u"c", u"d"}));
  // The focus stays on "d": rows 0 and 1 went from above it, so index 3 becomes 1. The removed row
  // 4 lay below and does not count.
  EXPECT_EQ(model_.HtmFileList.itemIndex, 1);
  EXPECT_EQ(model_.HtmFileList.selected, (std::vector<bool>{false, false}));
}

TEST_F(ListHandlersTest, ClearEmptiesTheListAndTheFileName) {
  SetItems({u"/a.html"});
  model_.FilNamEdit.text = u"out";
  model_.ClrBtnClick();
  EXPECT_TRUE(Items().empty());
  EXPECT_TRUE(model_.FilNamEdit.text.empty());
  EXPECT_FALSE(model_.CanConvert);
}

TEST_F(ListHandlersTest, SortKeepsTheFocusedTextFocused) {
  for (bool natural : {true, false}) {
    model_.NaturalOrder = natural;
    SetItems({u"b10", u"B2", u"a"});
    model_.HtmFileList.itemIndex = 1;
    Select({0, 1, 2});
    model_.SortBtnClick();
    // Natural order compares 2 with 10 as numbers and gives a, B2, b10. Plain order compares "2"
    // with "1" and gives a, b10, B2. Letter case is ignored in both.
    const int expectedFocus = natural ? 1 : 2;
    EXPECT_EQ(Items()[size_t(expectedFocus)], u"B2");
    EXPECT_EQ(model_.HtmFileList.itemIndex, expectedFocus);
    // All three rows were selected before; sorting leaves just the focused one selected.
    EXPECT_EQ(model_.HtmFileList.SelCount(), 1);
    EXPECT_TRUE(model_.HtmFileList.selected[size_t(expectedFocus)]);
  }
  // Two sorts so far, each switching the busy cursor on and off again.
  EXPECT_EQ(platform_.busyCursor, (std::vector<bool>{true, false, true, false}));

  SetItems({u"b", u"a"});  // nothing focused
  model_.SortBtnClick();
  EXPECT_EQ(Items(), (StringList{u"a", u"b"}));
  EXPECT_EQ(model_.HtmFileList.itemIndex, -1);
}

TEST_F(ListHandlersTest, UpAndDownMoveTheFocusedEntryWithinTheList) {
  SetItems({u"a", u"b", u"c"});
  model_.HtmFileList.itemIndex = 1;
  Select({1, 2});
  model_.UpItemBtnClick();
  EXPECT_EQ(Items(), (StringList{u"b", u"a", u"c"}));
  // Rows 1 and 2 were selected; after the move just the moved entry is.
  EXPECT_EQ(model_.HtmFileList.selected, (std::vector<bool>{true, false, false}));
  model_.UpItemBtnClick();  // already first
  EXPECT_EQ(Items(), (StringList{u"b", u"a", u"c"}));
  // From b, a, c the steps give a, b, c, then a, c, b, and the last call changes nothing.
  for (int i = 0; i < 3; ++i) model_.DowItemBtnClick();  // the third one finds it last
  EXPECT_EQ(Items(), (StringList{u"a", u"c", u"b"}));
  EXPECT_EQ(model_.HtmFileList.itemIndex, 2);
  EXPECT_EQ(model_.HtmFileList.selected, (std::vector<bool>{false, false, true}));

  model_.HtmFileList.itemIndex = -1;
  model_.DowItemBtnClick();
  EXPECT_EQ(Items(), (StringList{u"a", u"c", u"b"}));
}

TEST_F(ListHandlersTest, CopyPutsTheSelectionOnTheClipboard) {
  SetItems({u"a", u"b", u"c"});
  Select({0, 2});
  model_.CopyListActionExecute();
  // Every copied entry ends with "\r\n", the last one too.
  EXPECT_EQ(platform_.clipboard, u"a\r\nc\r\n");
  // Copying clears the selection, which is why the next call finds nothing to copy.
  EXPECT_EQ(model_.HtmFileList.SelCount(), 0);

  model_.CopyListActionExecute();  // nothing selected: the clipboard keeps its text
  EXPECT_EQ(platform_.clipboard, u"a\r\nc\r\n");

  model_.SelectAllActionExecute();
  EXPECT_EQ(model_.HtmFileList.SelCount(), 3);
}

TEST_F(ListHandlersTest, AddDialogSortsOnlyIntoAnEmptyList) {
  model_.AddFiles({u"/d/f10.html", u"/d/f2.html", u"/D/F2.HTML"});
  // The list was empty, so the files are sorted in natural order, 2 before 10. "/D/F2.HTML" counts
  // as a duplicate despite its letter case.
  EXPECT_EQ(Items(), (StringList{u"/d/f2.html", u"/d/f10.html"}));
  EXPECT_EQ(model_.LastDir, u"/d");
  model_.AddFiles({u"/e/b.html", u"/e/a.html", u"/d/F10.html"});
  // The list now has entries, so new files go to the end in the order given, b before a, and the
  // known f10 is skipped.
  EXPECT_EQ(Items(), (StringList{u"/d/f2.html", u"/d/f10.html", u"/e/b.html", u"/e/a.html"}));
  // The last path given lies in "/d", yet "/e" is remembered, the folder of the first one.
  EXPECT_EQ(model_.LastDir, u"/e");
  model_.AddFiles({});  // Cancel
  EXPECT_EQ(model_.LastDir, u"/e");
}

TEST_F(ListHandlersTest, ListFileRoundTrip) {
  SetItems({u"/home/文書.html", u"https://example.com/"});
  ASSERT_TRUE(model_.SaveList(Path("list.txt")));
  // The list is saved as UTF-8 with a byte order mark, and "\r\n" follows each entry.
  EXPECT_EQ(ReadBytes("list.txt"), "\xEF\xBB\xBF/home/\xE6\x96\x87\xE6\x9B\xB8.html\r\nhttps://example.com/\r\n");
  EXPECT_EQ(model_.LastTxtDir, FromUtf8(dir_.string()));

  SetItems({u"other"});
  // Saving has already set this folder; clearing it shows that loading sets it as well.
  model_.LastTxtDir.clear();
  model_.LoadList(Path("list.txt"));
  EXPECT_EQ(Items(), (StringList{u"/home/文書.html", u"https://example.com/"}));
  EXPECT_EQ(model_.LastTxtDir, FromUtf8(dir_.string()));
  EXPECT_TRUE(platform_.messages.empty());
}

TEST_F(ListHandlersTest, LoadedLinesAreTrimmedAndEnableTheJob) {
  // No byte order mark, mixed line ends and lines of nothing but white space: a file typed by hand
  // must load too.
  std::ofstream(dir_ / "typed.txt", std::ios::binary) << "  /a.html \r\n\r\n\t\r\n/A.HTML\n";
  model_.LoadList(Path("typed.txt"));
  EXPECT_EQ(Items(), (StringList{u"/a.html", u"/A.HTML"}));  // no duplicate check
  model_.ConvertActionUpdate();
  EXPECT_TRUE(model_.ConvertAction.enabled);
}

TEST_F(ListHandlersTest, ListFileThatCannotBeWrittenOrReadChangesNothing) {
  SetItems({u"/a.html"});
  model_.LastTxtDir = u"/before";
  // The folder "missing" does not exist, so the file cannot be created. Saving reports this with a
  // message and returns false.
  EXPECT_FALSE(model_.SaveList(Path("missing/list.txt")));
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_EQ(platform_.messages[0].text, u"保存に失敗しました。");
  EXPECT_EQ(platform_.messages[0].icon, MessageIcon::kError);
  EXPECT_EQ(platform_.messages[0].buttons, MessageButtons::kOk);
  EXPECT_EQ(model_.LastTxtDir, u"/before");

  // Loading differs from saving: it throws and shows no message, so the caller has to catch the
  // error. A folder given as the list file fails in the same way.
  EXPECT_THROW(model_.LoadList(Path("missing.txt")), std::system_error);
  EXPECT_THROW(model_.LoadList(FromUtf8(dir_.string())), std::system_error);
  // The old entries survive a failed load, so the list must not be emptied before the file has
  // been read.
  EXPECT_EQ(Items(), StringList{u"/a.html"});
  EXPECT_EQ(model_.LastTxtDir, u"/before");
}

TEST_F(ListHandlersTest, DroppedFilesAreSortedIntoAnEmptyListAndAppendedOtherwise) {
  model_.DropItems({u"/d/f10.html", u"/d/f2.html", u"/d/F2.HTML"}, 1);
  EXPECT_EQ(Items(), (StringList{u"/d/f2.html", u"/d/f10.html"}));
  model_.DropItems({u"/d/z.txt", u"/d/f2.html", u"/d/a.txt"}, 1);
  // Files dropped singly are taken whatever their extension. They keep the order of the drop, z
  // before a, and the known f2 is skipped.
  EXPECT_EQ(Items(), (StringList{u"/d/f2.html", u"/d/f10.html", u"/d/z.txt", u"/d/a.txt"}));
  EXPECT_EQ(platform_.statusTexts, (std::vector<Text>{u"ドロップ項目を取得中...", u"ドロップ項目を取得中..."}));
  EXPECT_EQ(platform_.busyCursor, (std::vector<bool>{true, false, true, false}));
  EXPECT_TRUE(model_.CanConvert);
}

TEST_F(ListHandlersTest, DroppedFolderIsSearchedWithOrWithoutSubfolders) {
  const Text own = MakeFile("docs/b.html"), nested = MakeFile("docs/sub/a.htm");
  MakeFile("docs/notes.txt");
  // A list that is not empty keeps the order of the search.
  model_.DropSubCheck.checked = false;
  SetItems({u"/first.html"});
  model_.DropItems({Path("docs/")}, 1);
  // The search takes HTML files, so notes.txt is left out, and without subfolders so is
  // docs/sub/a.htm.
  EXPECT_EQ(Items(), (StringList{u"/first.html", own}));

  model_.DropSubCheck.checked = true;
  SetItems({u"/first.html"});
  // The first drop may have been counted already, and the check below is about the second one
  // alone.
  platform_.keepPaintedCalls = 0;
  model_.DropItems({Path("docs/")}, 1);
  // Files of subfolders come before those of the folder itself.
  EXPECT_EQ(Items(), (StringList{u"/first.html", nested, own}));
  EXPECT_EQ(platform_.keepPaintedCalls, 2);  // once for each folder read: a long search stays painted

  // The folder scan makes no duplicate check; a single file is added only once.
  model_.DropItems({Path("docs/"), own, Path("docs/notes.txt"), Path("docs/notes.txt")}, 1);
  // The search adds nested and own a second time. The single file own is then skipped as known,
  // and notes.txt, dropped twice, goes in once.
  EXPECT_EQ(Items(), (StringList{u"/first.html", nested, own, nested, own, Path("docs/notes.txt")}));
}

TEST_F(ListHandlersTest, DropsAreIgnoredWhileBusyOrOfUnknownKind) {
  model_.Busy = true;
  model_.DropItems({u"/a.html"}, 1);
  model_.Busy = false;
  // The second argument is the kind of drop: 1 stands for files and folders, 4 for a link, while 0
  // and 2 are ignored.
  model_.DropItems({u"/a.html"}, 0);
  model_.DropItems({u"/a.html"}, 2);
  EXPECT_TRUE(Items().empty());
  // An ignored drop returns before the status text is shown, not just before the list changes.
  EXPECT_TRUE(platform_.statusTexts.empty());

  // A dropped link is one entry even when it ends with a separator, as a folder would.
  model_.DropItems({u"https://example.com/"}, 4);
  EXPECT_EQ(Items(), StringList{u"https://example.com/"});
}

}  // namespace
}  // namespace quillet
