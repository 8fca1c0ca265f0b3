/*
 * Exercises the list of replacement rules, first as it is edited through the model's actions and
 * then as it is saved to and loaded from an INI file. In both halves a rule is one string, the
 * search text, a tab and the replacement, and its tick sits in a parallel vector at the same
 * index. The editor tests set the edits and the selected index, call an action and compare the
 * rows. The store tests pass lists through SaveRules and LoadRules using a real file in a
 * temporary folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/settings/ini_store.h"
#include "app/window/main_window_model.h"
#include "app/window/rule_store.h"
#include "fake_platform.h"
#include "util/utf.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

class RulesEditorTest : public ::testing::Test {
 protected:
  // Rows "search<TAB>replacement" with their ticks, joined for one comparison.
  std::string Rows() const {
    // A ticked rule from "a" to "b" gives "+a\tb|", and an unticked one starts with "-", so one
    // string comparison covers order, text and ticks.
    std::string rows;
    const CheckListControl& list = model_.RepCheckListBox;
    for (int i = 0; i < list.Count(); ++i)
      rows += (list.checked[size_t(i)] ? "+" : "-") + ToUtf8(list.items[size_t(i)]) + "|";
    return rows;
  }
  void Fill(std::initializer_list<const char16_t*> rows) {
    for (const char16_t* row : rows) model_.RepCheckListBox.Add(row, true);
  }

  // Declared before the model, which takes it in its initializer: members are built in this order
  // and destroyed in reverse.
  FakePlatform platform_;
  MainWindowModel model_{platform_};
};

TEST_F(RulesEditorTest, AddAppendsATickedRowAndChangeKeepsTickAndSelection) {
  model_.FromStrEdit.text = u" colour ";
  model_.ToStrEdit.text = u"color";
  model_.AddRepActionExecute();
  model_.FromStrEdit.text = u"";  // an empty search text can be added
  model_.ToStrEdit.text = u"x";
  model_.AddRepActionExecute();
  EXPECT_EQ(Rows(), "+ colour \tcolor|+\tx|");

  // Unticked first, because a changed row that was simply ticked again, as a new one is, would
  // otherwise go unnoticed.
  model_.RepCheckListBox.checked[0] = false;
  model_.RepCheckListBox.itemIndex = 0;
  model_.FromStrEdit.text = u"/colou?r/";
  model_.ToStrEdit.text = u"$0!";
  model_.ChgRepActionExecute();
  EXPECT_EQ(Rows(), "-/colou?r/\t$0!|+\tx|");
  EXPECT_EQ(model_.RepCheckListBox.itemIndex, 0);
}

TEST_F(RulesEditorTest, InvalidRegularExpressionIsRedAndCannotBeAddedOrChanged) {
  Fill({u"a\tb"});
  model_.RepCheckListBox.itemIndex = 0;
  struct Case {
    const char16_t* search;
    bool invalid;
  };
  // Only text of at least two characters that starts and ends with a slash is taken as a regular
  // expression. So "(" and a lone "/" are plain text and valid, while "//" is an expression with
  // nothing in it and is refused.
  const Case cases[] = {
      {u"/(/", true}, {u"//", true}, {u"/a(/", true}, {u"/", false}, {u"(", false}, {u"/a/", false}, {u"", false},
  };
  for (const Case& c : cases) {
    model_.FromStrEdit.text = c.search;
    model_.RepActionsUpdate();
    EXPECT_EQ(model_.FromStrEdit.fontColor, c.invalid ? Color::kRed : Color::kWindowText) << ToUtf8(c.search);
    EXPECT_EQ(model_.AddRepAction.enabled, !c.invalid) << ToUtf8(c.search);
    EXPECT_EQ(model_.ChgRepAction.enabled, !c.invalid) << ToUtf8(c.search);
    model_.AddRepActionExecute();
    model_.ChgRepActionExecute();
  }
  // The valid cases did add and change rows, so the list cannot be compared with its first state;
  // the check looks for the refused text instead.
  for (const Text& row : model_.RepCheckListBox.items) EXPECT_FALSE(row.starts_with(u"/(/")) << ToUtf8(row);
}

TEST_F(RulesEditorTest, ActionsAreEnabledByTheSelection) {
  struct Case {
    int rows, selected;
    bool change, remove, up, down;
  };
  // Change and delete need a selected row, up needs one above it and down one below it. With three
  // rows, index 0 can only go down, 1 both ways and 2 only up; a single row can do neither.
  const Case cases[] = {
      {0, -1, false, false, false, false}, {3, -1, false, false, false, false}, {1, 0, true, true, false, false},
      {3, 0, true, true, false, true},     {3, 1, true, true, true, true},      {3, 2, true, true, true, false},
  };
  for (const Case& c : cases) {
    model_.RepCheckListBox.Clear();
    for (int i = 0; i < c.rows; ++i) model_.RepCheckListBox.Add(u"r\t", true);
    model_.RepCheckListBox.itemIndex = c.selected;
    model_.FromStrEdit.text = u"x";
    model_.RepActionsUpdate();
    SCOPED_TRACE(std::to_string(c.rows) + " rows, selected " + std::to_string(c.selected));
    EXPECT_TRUE(model_.AddRepAction.enabled);
    EXPECT_EQ(model_.ChgRepAction.enabled, c.change);
    EXPECT_EQ(model_.DelRepAction.enabled, c.remove);
    EXPECT_EQ(model_.UpRepAction.enabled, c.up);
    EXPECT_EQ(model_.DownRepAction.enabled, c.down);
  }
}

TEST_F(RulesEditorTest, DeleteSelectsTheNextRowOrTheLast) {
  Fill({u"a\t", u"b\t", u"c\t"});
  model_.RepCheckListBox.itemIndex = 1;
  // The index stays at 1, which is now "c". Deleting "c" leaves no row 1, so the selection falls
  // back to 0, and after the last row it is -1.
  model_.DelRepActionExecute();
  EXPECT_EQ(Rows(), "+a\t|+c\t|");
  EXPECT_EQ(model_.RepCheckListBox.itemIndex, 1);
  model_.DelRepActionExecute();
  EXPECT_EQ(Rows(), "+a\t|");
  EXPECT_EQ(model_.RepCheckListBox.itemIndex, 0);
  model_.DelRepActionExecute();
  EXPECT_EQ(Rows(), "");
  EXPECT_EQ(model_.RepCheckListBox.itemIndex, -1);
  model_.DelRepActionExecute();  // nothing selected: nothing happens
  EXPECT_EQ(Rows(), "");
}

TEST_F(RulesEditorTest, UpAndDownMoveTheRowWithItsTick) {
  Fill({u"a\t", u"b\t", u"c\t"});
  // The only unticked row, so its "-" shows whether the tick travels with the text.
  model_.RepCheckListBox.checked[2] = false;
  model_.RepCheckListBox.itemIndex = 2;
  model_.UpRepActionExecute();
  model_.UpRepActionExecute();
  EXPECT_EQ(Rows(), "-c\t|+a\t|+b\t|");
  EXPECT_EQ(model_.RepCheckListBox.itemIndex, 0);
  model_.UpRepActionExecute();  // already first
  EXPECT_EQ(Rows(), "-c\t|+a\t|+b\t|");
  model_.DownRepActionExecute();
  EXPECT_EQ(Rows(), "+a\t|-c\t|+b\t|");
  EXPECT_EQ(model_.RepCheckListBox.itemIndex, 1);
  model_.RepCheckListBox.itemIndex = 2;
  model_.DownRepActionExecute();  // already last
  EXPECT_EQ(Rows(), "+a\t|-c\t|+b\t|");
}

TEST_F(RulesEditorTest, ClickShowsTheRowInTheEdits) {
  // Only the first tab separates the two parts: " b\tc" keeps its own tab, and a row without a tab
  // is all search text with an empty replacement.
  Fill({u" a \t b\tc", u"only"});
  model_.RepCheckListBox.itemIndex = 0;
  model_.RepCheckListBoxClick();
  EXPECT_EQ(model_.FromStrEdit.text, u" a ");
  EXPECT_EQ(model_.ToStrEdit.text, u" b\tc");
  model_.RepCheckListBox.itemIndex = 1;
  model_.RepCheckListBoxClick();
  EXPECT_EQ(model_.FromStrEdit.text, u"only");
  EXPECT_EQ(model_.ToStrEdit.text, u"");
  // With no row selected the click leaves the edits as they were, so "only" is still there.
  model_.RepCheckListBox.itemIndex = -1;
  model_.RepCheckListBoxClick();
  EXPECT_EQ(model_.FromStrEdit.text, u"only");
}

class RuleStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test processes running at the same time out of each other's folder;
    // the removal below clears what an earlier process with the same number may have left.
    root_ = fs::temp_directory_path() / ("quillet-rule-store-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  Text Path() const { return FromUtf8((root_ / "r.ini").string()); }
  void Put(const std::string& bytes) const { std::ofstream(root_ / "r.ini", std::ios::binary) << bytes; }
  std::string Get() const {
    std::ifstream in(root_ / "r.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Saves `list` into the file and loads it back into a fresh list.
  CheckListControl RoundTrip(const CheckListControl& list) const {
    // Opens the file as it stands, so saving works on top of any sections already in it. The
    // second store is opened after UpdateFile and so reads the file, not the memory of the first.
    IniStore out(Path());
    SaveRules(out, list);
    out.UpdateFile();
    CheckListControl back;
    LoadRules(IniStore(Path()), back);
    return back;
  }

  fs::path root_;
};

TEST_F(RuleStoreTest, RulesSurviveWithBlanksQuotesAndTicks) {
  CheckListControl list;
  // Each rule is hard on the format in its own way: outer blanks, which the quotes in the file
  // preserve, quotes inside the values, a tab within the replacement, and a full-width blank.
  list.Add(u" lead\ttrail ", true);
  list.Add(u"\"quoted\"\t\"", false);
  list.Add(u"/(\\d+)/\t[$1]\tx", true);
  list.Add(u"\u3000全角\t", true);
  const CheckListControl back = RoundTrip(list);
  EXPECT_EQ(back.items, list.items);
  EXPECT_EQ(back.checked, list.checked);
  EXPECT_NE(Get().find("FromStr1=\" lead\"\r\nToStr1=\"trail \"\r\nEnabled1=1\r\n"), std::string::npos);
}

TEST_F(RuleStoreTest, RuleWithoutSearchTextIsLeftOutSoLaterRulesSurvive) {
  CheckListControl list;
  list.Add(u"a\tb", true);
  // Loading ends at an empty search text, so storing this rule would cut off the one after it. It
  // is skipped and the next one takes its number.
  list.Add(u"\tnothing", true);
  list.Add(u"c\td", false);
  const CheckListControl back = RoundTrip(list);
  EXPECT_EQ(back.items, (StringList{u"a\tb", u"c\td"}));
  EXPECT_EQ(back.checked, (std::vector<bool>{true, false}));
}

TEST_F(RuleStoreTest, LoadingStopsAtTheFirstMissingSearchText) {
  // Section and key names match in any case, the first of two equal keys counts, and an Enabled
  // value of 5 is a tick. The empty FromStr2 ends the list, so the third rule is not read.
  Put("[replace]\r\nfromstr1=\"x\"\r\nEnabled1=5\r\nFromStr1=\"ignored\"\r\nFromStr2=\r\n"
      "FromStr3=\"unreached\"\r\n");
  CheckListControl list;
  // A row from before the load, which must be gone afterwards: loading replaces the list and does
  // not append to it.
  list.Add(u"old\t", true);
  LoadRules(IniStore(Path()), list);
  EXPECT_EQ(list.items, StringList{u"x\t"});
  EXPECT_EQ(list.checked, std::vector<bool>{true});
}

// A second "Replace" section of a hand-edited file would keep its stale rules after a save,
// and the next load would bring them back behind the saved ones.
TEST_F(RuleStoreTest, SavingRemovesEveryReplaceSection) {
  Put("[Replace]\r\nFromStr1=\"a\"\r\n[Option]\r\nAppName=x\r\n[Replace]\r\nFromStr1=\"s\"\r\nFromStr2=\"stale\"\r\n");
  CheckListControl list;
  LoadRules(IniStore(Path()), list);
  // Only the first section is read, so the second one's FromStr2 does not follow "a" yet.
  ASSERT_EQ(list.items, StringList{u"a\t"});
  const CheckListControl back = RoundTrip(list);
  EXPECT_EQ(back.items, StringList{u"a\t"});
  EXPECT_EQ(Get().find("stale"), std::string::npos);
  // The section between the two removed ones must survive the save.
  EXPECT_NE(Get().find("AppName=x"), std::string::npos);
}

}  // namespace
}  // namespace quillet
