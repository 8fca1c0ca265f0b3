// The window's display-free logic: the Markdown preset and its colours, the number boxes,
// idle enabling, the compact geometry and keeping on the screen, the drag scroll steps and
// marker, the rule-row columns, and the about texts.
#include <gtest/gtest.h>

#include "app/window/about_info.h"
#include "app/window/list_drag.h"
#include "app/window/main_window_model.h"
#include "app/window/markdown_preset.h"
#include "app/window/number_box.h"
#include "app/window/rule_row_layout.h"
#include "app/version.h"
#include "app/window/window_layout.h"
#include "fake_platform.h"
#include "util/utf.h"

namespace quillet {
namespace {

// Sets the controls by hand instead of loading a file, so these tests need no folder. Assigning a
// control's member runs no handler; each test calls the click, change or idle method itself, in
// the order the window would.
class WindowLogicTest : public testing::Test {
 protected:
  FakePlatform platform_;
  MainWindowModel model_{platform_};
  void SetUp() override {
    // The defaults of a first start, as a settings load gives them.
    const Text defaults[] = {u"●", u"◎", u"○", u"◆", u"◇", u"△"};
    // HEdit counts from 0, so HEdit[0] is the first heading level and HEdit[5] the sixth.
    for (int i = 0; i < 6; ++i) model_.HEdit[size_t(i)].text = defaults[i];
    model_.AltBraEdit.text = u"[";
    model_.AltKetEdit.text = u"]";
    model_.LnkBraEdit.text = u"（";
    model_.LnkKetEdit.text = u"）";
    model_.IndentEdit.text = u"\\s\\s";
    model_.MarkEdit.text = u"・";
    model_.HrStrEdit.text = model_.InsLineStrEdit.text = u"─";
    model_.FilExtEdit.text = u"txt";
  }
  // Reports whether an edit has a background other than the plain one. The colours are those left
  // by the last MenuActionUpdate, so call that first.
  bool AnyPink() const {
    for (const EditControl* e : AllEdits())
      if (e->background != Color::kWindow) return true;
    return false;
  }
  // The pointers lead into model_ and are good as long as the fixture lives. An edit missing from
  // this list is not seen by AnyPink.
  std::vector<const EditControl*> AllEdits() const {
    std::vector<const EditControl*> edits;
    for (const EditControl& e : model_.HEdit) edits.push_back(&e);
    for (const EditControl* e : {&model_.B_BraEdit, &model_.B_KetEdit, &model_.I_BraEdit, &model_.I_KetEdit,
                                 &model_.U_BraEdit, &model_.U_KetEdit, &model_.HrStrEdit, &model_.IndentEdit,
                                 &model_.MarkEdit, &model_.AltBraEdit, &model_.AltKetEdit, &model_.LnkBraEdit,
                                 &model_.LnkKetEdit, &model_.InsLineStrEdit, &model_.FilExtEdit,
                                 &model_.C_BraEdit, &model_.C_KetEdit})
      edits.push_back(e);
    return edits;
  }
};

TEST_F(WindowLogicTest, TickingMarkdownLoadsThePresetThatFitsEverywhere) {
  // These four are ticked beforehand because the preset has to clear them; starting unticked, they
  // would prove nothing.
  model_.FrcCrCheck.checked = model_.ZenNoCheck.checked = model_.LinkCrCheck.checked = true;
  model_.TblAlgnCheck.checked = true;
  model_.LnWidEdit.text = u"72";
  model_.MarkdownCheck.checked = true;
  // The click handler fills in the preset, and MenuActionUpdate then colours the boxes. The preset
  // has to pass the colour check for every listed box, or the program would warn about its own
  // values.
  model_.MarkdownCheckClick();
  model_.MenuActionUpdate();
  EXPECT_EQ(model_.HEdit[0].text, u"#\\s");
  EXPECT_EQ(model_.HEdit[5].text, u"######\\s");
  EXPECT_EQ(model_.B_BraEdit.text, u"**");
  EXPECT_EQ(model_.AltBraEdit.text, u"![");
  EXPECT_EQ(model_.LnkBraEdit.text, u"(");
  EXPECT_EQ(model_.LnkKetEdit.text, u")");
  EXPECT_EQ(model_.IndentEdit.text, u"\\s\\s\\s\\s");
  EXPECT_EQ(model_.FilExtEdit.text, u"md");
  EXPECT_EQ(model_.LnWidEdit.text, u"72");  // not part of the preset
  EXPECT_FALSE(model_.FrcCrCheck.checked || model_.ZenNoCheck.checked || model_.LinkCrCheck.checked ||
               model_.TblAlgnCheck.checked);
  EXPECT_TRUE(model_.AltCheck.checked && model_.ImgSrcCheck.checked && model_.LinkCheck.checked);
  // Inline code, pipe tables and relative links.
  EXPECT_EQ(model_.C_BraEdit.text, u"`");
  EXPECT_EQ(model_.C_KetEdit.text, u"`");
  EXPECT_TRUE(model_.MdTableCheck.checked);
  EXPECT_FALSE(model_.ExtLnkCheck.checked);
  EXPECT_FALSE(AnyPink());
  // One wrong closing mark shows that the check really runs; the box is put right again before the
  // next step.
  model_.C_KetEdit.text = u"'";
  model_.MenuActionUpdate();
  EXPECT_EQ(model_.C_KetEdit.background, Color::kWarningBackground);
  model_.C_KetEdit.text = u"`";

  // Unticking restores only the extension.
  model_.MarkdownCheck.checked = false;
  model_.MarkdownCheckClick();
  // The extension goes from "md" back to "txt", but the heading keeps the Markdown text, since the
  // earlier strings are not remembered.
  EXPECT_EQ(model_.FilExtEdit.text, u"txt");
  EXPECT_EQ(model_.HEdit[0].text, u"#\\s");
}

TEST_F(WindowLogicTest, UntickingLeavesOtherExtensionsAndLoadingAppliesNothing) {
  model_.FilExtEdit.text = u"html";
  // The box is not ticked here, so this is the unticking path. It replaces the preset's extension
  // but must leave one the user chose, such as "html".
  model_.MarkdownCheckClick();
  EXPECT_EQ(model_.FilExtEdit.text, u"html");
  // A load ticks the box itself, and applying the preset then would overwrite the strings that
  // come from the file.
  model_.Loading = true;
  model_.MarkdownCheck.checked = true;
  model_.MarkdownCheckClick();
  EXPECT_EQ(model_.HEdit[0].text, u"●");
  // Colouring is not held back by Loading: "●" is no Markdown heading, so it is marked although
  // the preset was not applied.
  model_.MenuActionUpdate();
  EXPECT_EQ(model_.HEdit[0].background, Color::kWarningBackground);
}

TEST(MarkdownFitsTest, Cases) {
  struct Case {
    bool on;
    TextView text, allowed;
    bool ignoreCase;
    Color expected;
  };
  // The allowed text lists alternatives separated by real tabs, and one of them has to match as a
  // whole: "_" does not fit "**" or "__". An empty text fits, and with Markdown off so does any
  // text. In the last case the box holds the two characters \t, which differ from the separating
  // tab.
  const Case cases[] = {
      {true, u"##\\s", u"##\\s", false, Color::kWindow},
      {true, u"##", u"##\\s", false, Color::kWarningBackground},
      {true, u"", u"##\\s", false, Color::kWindow},
      {false, u"x", u"##\\s", false, Color::kWindow},
      {true, u"<U>", u"<u>", true, Color::kWindow},
      {true, u"<U>", u"<u>", false, Color::kWarningBackground},
      {true, u"_", u"**\t__", false, Color::kWarningBackground},
      {true, u"__", u"**\t__", false, Color::kWindow},
      {true, u"\\t", u"\\s\\s\t\\s\\s\\s\\s\t\\t", false, Color::kWindow},
  };
  for (const Case& c : cases) EXPECT_EQ(MarkdownFits(c.on, c.text, c.allowed, c.ignoreCase), c.expected);
}

// A label turns red when its option clashes with Markdown, and a box gets the warning background
// when its text doesn't fit. "<U>" passes because tags are compared without regard to case.
TEST_F(WindowLogicTest, LabelsAndExtensionColoursFollowMarkdown) {
  model_.MarkdownCheck.checked = true;
  model_.ZenNoCheck.checked = true;
  model_.U_BraEdit.text = u"<U>";
  model_.B_BraEdit.text = u"_";
  model_.MenuActionUpdate();
  EXPECT_EQ(model_.ZenNoCheck.labelColor, Color::kRed);
  EXPECT_EQ(model_.PstHdrCheck.labelColor, Color::kWindowText);
  EXPECT_EQ(model_.U_BraEdit.background, Color::kWindow);
  EXPECT_EQ(model_.B_BraEdit.background, Color::kWarningBackground);

  model_.MarkdownCheck.checked = false;
  // With Markdown off the check works the other way round: an extension of "md", in either case,
  // is the odd one, while "_" for bold is no longer a concern.
  model_.FilExtEdit.text = u"MD";
  model_.MenuActionUpdate();
  EXPECT_EQ(model_.ZenNoCheck.labelColor, Color::kWindowText);
  EXPECT_EQ(model_.FilExtEdit.background, Color::kWarningBackground);
  EXPECT_EQ(model_.B_BraEdit.background, Color::kWindow);
}

// Each group follows its own checks: the default alternative text needs alt, the brackets need alt
// or the image source, the link controls need link.
TEST_F(WindowLogicTest, IdleEnablingFollowsTheChecks) {
  struct Case {
    bool alt, imgSrc, link, forceCr;
    bool defAlt, altBrackets, linkControls;
  };
  const Case cases[] = {
      {false, false, false, false, false, false, false},
      {true, false, false, true, true, true, false},
      {false, true, false, false, false, true, false},
      {false, false, true, true, false, false, true},
  };
  for (const Case& c : cases) {
    model_.AltCheck.checked = c.alt;
    model_.ImgSrcCheck.checked = c.imgSrc;
    model_.LinkCheck.checked = c.link;
    model_.FrcCrCheck.checked = c.forceCr;
    // The sound box borrows the link column: a file name is present just in the row where link is
    // set, and the play action must follow it.
    model_.EndSoundEdit.text = c.link ? u"bell.wav" : u"";
    model_.IdleUpdate();
    EXPECT_EQ(model_.DefAltEdit.enabled, c.defAlt);
    EXPECT_EQ(model_.AltBraEdit.enabled && model_.AltKetEdit.enabled, c.altBrackets);
    EXPECT_EQ(model_.ExtLnkCheck.enabled && model_.LnkBraEdit.enabled && model_.LnkKetEdit.enabled &&
                  model_.LinkCrCheck.enabled,
              c.linkControls);
    EXPECT_EQ(model_.PlaySoundAction.enabled, c.link);
    EXPECT_EQ(model_.KinsokuCheck.enabled, c.forceCr);  // word wrapping refines the forced breaks
  }
  EXPECT_FALSE(model_.SaveIniAction.enabled);
  // The save action depends on there being a current file, but its state changes only at the next
  // IdleUpdate.
  model_.CurrentSettingsFile = u"/tmp/a.ini";
  model_.IdleUpdate();
  EXPECT_TRUE(model_.SaveIniAction.enabled);
}

TEST_F(WindowLogicTest, NumberBoxesTurnRedOutOfRangeAndWarnOnLeaving) {
  struct Case {
    TextView text;
    bool inRange;
  };
  // For a range of 1 to 250 both limits count as inside. Empty, non-numeric and overlong texts
  // count as out of range here, although the converter would quietly replace them.
  const Case cases[] = {{u"1", true}, {u"250", true}, {u"0", false}, {u"300", false},
                        {u"", false}, {u"abc", false}, {u"-5", false}, {u"99999999999", false}};
  for (const Case& c : cases) {
    model_.LnWidEdit.text = c.text;
    // Colouring happens in the change handler, so it has to be called after each assignment.
    model_.LnWidEditChange();
    EXPECT_EQ(model_.LnWidEdit.fontColor, c.inRange ? Color::kWindowText : Color::kRed) << ToUtf8(c.text);
  }
  model_.TitLmtEdit.text = u"7";  // title lengths start at 8
  model_.TitLmtEditChange();
  EXPECT_EQ(model_.TitLmtEdit.fontColor, Color::kRed);

  model_.LnWidEdit.text = u"300";
  model_.LnWidEditChange();
  // Leaving the box returns true and shows one message when the number is out of range. The text
  // quotes what was typed, 300, not a corrected value.
  EXPECT_TRUE(model_.NumberEditExit(model_.LnWidEdit));
  // ASSERT stops the test here, because indexing an empty list in the next lines would be
  // undefined.
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_EQ(platform_.messages[0].caption, u"警告");
  EXPECT_EQ(platform_.messages[0].text, u"入力した数値[300]は範囲を超えています");
  EXPECT_EQ(platform_.messages[0].icon, MessageIcon::kWarning);
  model_.LnWidEdit.text = u"80";
  model_.LnWidEditChange();
  EXPECT_FALSE(model_.NumberEditExit(model_.LnWidEdit));
  // The count is still 1, so leaving with a valid number added no message.
  EXPECT_EQ(platform_.messages.size(), 1u);
}

TEST_F(WindowLogicTest, UpDownStepsStayInRange) {
  model_.BlkLmtUpDown.position = 5;
  struct Case {
    TextView text;
    int delta;
    TextView expected;
  };
  // The typed number is brought into 1 to 100 before the step, so 300 with -1 gives 99, not 100.
  // An empty box starts from the up-down position, so 5 with +1 gives 6.
  const Case cases[] = {{u"5", 1, u"6"}, {u"100", 1, u"100"}, {u"1", -1, u"1"}, {u"300", -1, u"99"}, {u"", 1, u"6"}};
  for (const Case& c : cases) {
    // Set again in every round, because the empty box depends on it and an earlier step may have
    // moved it.
    model_.BlkLmtUpDown.position = 5;
    model_.BlkLmtEdit.text = c.text;
    StepNumberBox(model_.BlkLmtEdit, model_.BlkLmtUpDown, c.delta);
    EXPECT_EQ(model_.BlkLmtEdit.text, c.expected);
    EXPECT_EQ(model_.BlkLmtEdit.fontColor, Color::kWindowText);
  }
}

// Lengths are given for 96 dpi, so 600 at 144 dpi is 600 * 144 / 96 = 900. Scaling 224 to 120 dpi
// gives 280, and unscaling brings back 224, so a stored size doesn't drift.
TEST(WindowLayoutTest, LengthsScaleWithTheDpiAndComeBack) {
  EXPECT_EQ(ScaleLength(600, 144), 900);
  EXPECT_EQ(UnscaleLength(900, 144), 600);
  EXPECT_EQ(ScaleLength(580, 96), 580);
  EXPECT_EQ(ScaleLength(7, 120), 9);  // 8.75 rounds up
  EXPECT_EQ(UnscaleLength(ScaleLength(224, 120), 120), 224);
}

TEST(WindowLayoutTest, SwitchingKeepsTheAnchorCorner) {
  const Rect normal{100, 50, 600, 580};
  struct Case {
    int comboIndex;
    Rect expected;
  };
  // The normal window ends at 100 + 600 = 700 and 50 + 580 = 630. Keeping the right edge puts the
  // compact one at 700 - 224 = 476, and keeping the bottom edge at 630 - 110 = 520. The indexes
  // run clockwise from the top left.
  const Case cases[] = {
      {-1, {100, 50, 224, 110}},  // nothing chosen: top left
      {0, {100, 50, 224, 110}},
      {1, {476, 50, 224, 110}},
      {2, {476, 520, 224, 110}},
      {3, {100, 520, 224, 110}},
  };
  for (const Case& c : cases) {
    const Rect compact = KeepCorner(normal, 224, 110, AnchorOfIndex(c.comboIndex));
    EXPECT_EQ(compact, c.expected) << c.comboIndex;
    // Going back with the same anchor has to give the starting rectangle, or the window would
    // wander with every switch.
    EXPECT_EQ(KeepCorner(compact, 600, 580, AnchorOfIndex(c.comboIndex)), normal) << c.comboIndex;
  }
}

TEST(WindowLayoutTest, KeepingOnTheScreenMovesButNeverResizes) {
  const Rect screen{0, 0, 1024, 768};
  struct Case {
    Rect window, expected;
  };
  // A window past the right edge moves to 1024 - 600 = 424, one past the bottom to 768 - 580 =
  // 188. For the oversized window the right edge would ask for 1024 - 1200 = -176, but the left
  // and top limits win and give 0.
  const Case cases[] = {
      {{10, 10, 600, 580}, {10, 10, 600, 580}},
      {{500, 10, 600, 580}, {424, 10, 600, 580}},
      {{-30, -5, 600, 580}, {0, 0, 600, 580}},
      {{10, 400, 600, 580}, {10, 188, 600, 580}},
      {{10, 10, 1200, 900}, {0, 0, 1200, 900}},  // larger than the screen: its top left shows
  };
  for (const Case& c : cases) EXPECT_EQ(KeepOnScreen(c.window, screen), c.expected);
}

// A window manager that frames the window only after the first checks: the client area at
// 0,0 passes them, and once the frame is reported the title bar above the screen moves down.
TEST(WindowLayoutTest, TheTitleBarComesOnTheScreenOnceTheFrameIsReported) {
  const Rect screen{0, 0, 1280, 1024};
  const FrameMargins frame{1, 20, 1, 1};
  struct Case {
    Rect client;
    FrameMargins margins;
    Rect expectedFrame;
  };
  // The result is the outer frame: 600 + 1 + 1 = 602 wide and 580 + 20 + 1 = 601 high. A client
  // area at 0,0 puts the frame at -1,-20, so it moves to 0,0. Past the right and bottom it ends at
  // 1280 - 602 = 678 and 1024 - 601 = 423.
  const Case cases[] = {
      {{0, 0, 600, 580}, {}, {0, 0, 600, 580}},                  // not reported yet: nothing to see
      {{0, 0, 600, 580}, frame, {0, 0, 602, 601}},               // reported: the frame moves down
      {{1, 20, 600, 580}, frame, {0, 0, 602, 601}},              // already right: stays
      {{300, 10, 600, 580}, frame, {299, 0, 602, 601}},          // a title bar half off the top
      {{1000, 500, 600, 580}, frame, {678, 423, 602, 601}},      // off the right and the bottom
      {{50, 50, 1400, 1100}, frame, {0, 0, 1402, 1121}},         // larger than the screen: title bar on it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameOnScreen(c.client, c.margins, screen), c.expectedFrame)
        << c.client.left << "," << c.client.top << " margins " << c.margins.top;
  }
  // All margins at zero mean that no frame has been reported, so a window without a frame looks
  // the same as one whose frame is still to come.
  EXPECT_FALSE(FrameMargins{}.Reported());
  EXPECT_TRUE(frame.Reported());
}

TEST(WindowLayoutTest, ListButtonsOfBothModes) {
  // The argument is the compact flag. The same index stands for the same button in both modes;
  // only place and caption change.
  const auto normal = ListButtonPlaces(false);
  const int normalLefts[] = {8, 82, 156, 258, 318, 390, 450, 510};
  for (int i = 0; i < kListButtonCount; ++i) EXPECT_EQ(normal[size_t(i)].left, normalLefts[i]) << i;
  EXPECT_EQ(normal[0].caption, u"追加(&A)...");
  EXPECT_EQ(normal[7].width, 56);
  const auto compact = ListButtonPlaces(true);
  const int compactLefts[] = {4, 33, 62, 94, 123, 155, 184, 213};
  for (int i = 0; i < kListButtonCount; ++i) EXPECT_EQ(compact[size_t(i)].left, compactLefts[i]) << i;
  EXPECT_EQ(compact[6].caption, u"↑");
  // The arguments are the button's index, its right edge and the group's width. An edge equal to
  // the width, 200 and 200, still fits.
  EXPECT_TRUE(ListButtonShown(2, 900, 200));   // paste always shows
  EXPECT_FALSE(ListButtonShown(3, 201, 200));  // remove hides past the group's edge: no cut-off button
  EXPECT_FALSE(ListButtonShown(5, 201, 200));  // and so does sort
  EXPECT_TRUE(ListButtonShown(7, 200, 200));
}

TEST(WindowLayoutTest, CompactPlacesAtTwoDpis) {
  // The gaps at 96 dpi are 2 pixels to the edges, so the start button is at 224 - 40 - 2 = 182 and
  // 110 - 24 - 2 = 84. The group gets 224 - 40 - 10 = 174.
  const CompactPlaces at96 = CompactLayout({224, 110}, {40, 24}, {44, 22}, 96);
  EXPECT_EQ(at96.startButton, (Rect{182, 84, 40, 24}));
  EXPECT_EQ(at96.group, (Rect{0, 0, 174, 110}));
  EXPECT_EQ(at96.panel, (Rect{176, 2, 46, 22}));
  // The button sizes are passed in at their final size and only the gaps are scaled, by 1.5: 2
  // becomes 3, so 336 - 60 - 3 = 273, and 10 becomes 15.
  const CompactPlaces at144 = CompactLayout({336, 165}, {60, 36}, {66, 33}, 144);
  EXPECT_EQ(at144.startButton, (Rect{273, 126, 60, 36}));
  EXPECT_EQ(at144.group.width, 336 - 60 - 15);
  // In the normal window the panel is 8 wider than its button, 44 + 8 = 52, and sits 2 from the
  // right edge: 600 - 52 - 2 = 546.
  EXPECT_EQ(NormalPanelPlace(600, 0, {44, 22}, 96), (Rect{546, 0, 52, 22}));
}

TEST(WindowLayoutTest, TabHelpContextsAndSwitchFaces) {
  // The numbers don't follow the tab order, so they come from a table and not from the index; the
  // sixth tab gives 0.
  const int expected[] = {4, 5, 12, 6, 7, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(TabHelpContext(i), expected[i]);
  EXPECT_EQ(CompactButtonFaceOf(false).caption, u"▲");
  // The hint names the mode the window is not in: while compact it reads "normal display".
  EXPECT_EQ(CompactButtonFaceOf(true).hint, u"通常表示");
}

TEST(ListDragTest, ScrollSteps) {
  // 10 entries of 15 pixels visible in a list 150 high.
  struct Case {
    int y, topIndex, step;
  };
  // The slow zone at either end is 15 - 4 = 11 pixels deep. At the top, 10 gives -1 and 0 or less
  // gives -2; at the bottom it begins at 140, as 139 = 150 - 11 is still outside, and from 150 on
  // the step is 2.
  const Case cases[] = {
      {-3, 2, -2}, {0, 2, -2}, {5, 2, -1}, {10, 2, -1}, {11, 2, 0},  // 11 is not < 15 - 4
      {5, 0, 0},                                          // not scrolled: no scrolling up
      {139, 0, 0}, {140, 0, 1}, {149, 0, 1}, {150, 0, 2}, {200, 3, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(DragScrollStep(c.y, 150, 15, c.topIndex), c.step) << c.y << " " << c.topIndex;
  // The step itself doesn't know the end of the list, so the new top index is limited here to 0 up
  // to the last argument: 4 + 2 stays at 5.
  EXPECT_EQ(ScrolledTopIndex(0, -2, 5), 0);
  EXPECT_EQ(ScrolledTopIndex(4, 2, 5), 5);
  EXPECT_EQ(ScrolledTopIndex(2, 1, 5), 3);
}

TEST(ListDragTest, MarkerEdge) {
  // A first index smaller than the second puts the marker at the bottom edge, a larger or equal
  // one at the top. -1 is smaller than 2 but is treated apart and gives the top.
  EXPECT_EQ(DropMarkerEdge(1, 3), MarkerEdge::kBottom);
  EXPECT_EQ(DropMarkerEdge(3, 1), MarkerEdge::kTop);
  EXPECT_EQ(DropMarkerEdge(2, 2), MarkerEdge::kTop);
  EXPECT_EQ(DropMarkerEdge(-1, 2), MarkerEdge::kTop);
  // The bottom marker starts 2 pixels above the row's lower end: 30 + 15 - 2 = 43.
  EXPECT_EQ(DropMarkerY(30, 15, MarkerEdge::kBottom), 43);
  EXPECT_EQ(DropMarkerY(30, 15, MarkerEdge::kTop), 30);
}

TEST(RuleRowLayoutTest, ArrowsAndReplacementsLineUp) {
  // One unit of width per code unit.
  const TextWidth width = [](TextView text) { return int(text.size()); };
  const StringList rows = {u"a\tb", u"longer\tc", u"/x/"};
  // The longest search text, "longer" with 6 units, decides the columns for all rows: the arrow is
  // at 14 + 6 + 3 = 23 and the replacement 4 further, at 27.
  const RuleRowColumns columns = RuleColumns(rows, 10, width);
  EXPECT_EQ(columns.search, 14);
  EXPECT_EQ(columns.arrow, 14 + 6 + 3);
  EXPECT_EQ(columns.replacement, 23 + 4);
  // A row without a tab has no replacement and shows an empty pair of quotes. Only the first tab
  // separates, so in the next row "b", a tab and "c" stay together.
  const RuleRowTexts texts = RuleRowTextsOf(u"/x/");
  EXPECT_EQ(texts.search, u"\"/x/\"");
  EXPECT_EQ(texts.replacement, u"\"\"");
  EXPECT_EQ(RuleRowTextsOf(u"a\tb\tc").replacement, u"\"b\tc\"");
  EXPECT_EQ(RuleTextTop(30), 32);
}

TEST(AboutInfoTest, VersionTextAndMacros) {
  // There is a dot after the major number only, so 1, 2 and 3 would read "Version 1.23".
  const Text expected = u"Version " + FromUtf8(std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) +
                                               std::to_string(kVersionPatch));
  EXPECT_EQ(AboutVersionText(), expected);
  // Ties the macro names to their places in the table, so moving or inserting an entry before the
  // eleventh shows up here.
  EXPECT_EQ(MacroOfEntry(kMacroEntries[0]), u"$TITLE");
  EXPECT_EQ(MacroOfEntry(kMacroEntries[10]), u"$LINE3");
}

}  // namespace
}  // namespace quillet
