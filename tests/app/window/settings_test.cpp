/*
 * Moves settings between INI files, the window model's controls and the converter's settings, and
 * checks what arrives at each end. A load fills the controls from the main store or a named file,
 * FillConverterSettings turns the controls into conversion values, and a save writes the controls
 * back. The fixture gives each test its own folder and model, with the main store already opened
 * but nothing loaded, so the load comes first wherever defaults are needed in the controls. Tests
 * that prove a round trip read the file through a second model or a fresh store, so that nothing
 * left in the first model's memory can make them pass.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "app/settings/ini_store.h"
#include "app/window/main_window_model.h"
#include "app/window/settings_schema.h"
#include "engine/settings.h"
#include "fake_platform.h"
#include "util/utf.h"
#include "tests/support/bytes.h"
#include "tests/support/temp_dir.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using quillet::testing::Bytes;
// Put in front of a file's text where a test wants the file to begin with the UTF-8 mark.
constexpr const char* kMark = quillet::testing::kUtf8Mark;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This runs before the test body, so a test that writes a main.INI of its own opens the store
    // again afterwards.
    model_.OpenMainStore(PathOf("main.INI"));
  }

  // The model takes paths as Text, so the narrow path string is converted, read as UTF-8.
  Text PathOf(const std::string& name) const { return FromUtf8((root_ / name).string()); }
  // Binary mode keeps "\r\n" and zero bytes exactly as given. The stream is a temporary that
  // closes at the end of the statement, so the file is complete before the next line of a test
  // reads it. An existing file is replaced.
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }
  // Gives the raw bytes, with line ends and escapes as stored. A file that can't be opened gives
  // an empty string, not an error.
  std::string Get(const std::string& name) const {
    std::ifstream in(root_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Names of the sections of a file as the program reads it, unnamed section left out.
  std::vector<std::string> SectionNames(const std::string& name) const {
    std::vector<std::string> names;
    const IniStore store(PathOf(name));
    // The names come in the order of Sections(), so callers can compare order as well as presence.
    for (const IniStore::Section& section : store.Sections())
      if (!section.Name.empty()) names.push_back(ToUtf8(section.Name));
    return names;
  }

  testing::TempDir dir_{"settings"};  // removed with its content, rights given back first
  // Initialised from dir_, so it has to be declared after it.
  fs::path root_{dir_.Path()};
  // Declared before model_, whose constructor takes it; members are built in this order and
  // destroyed in reverse, so the platform outlives the model.
  FakePlatform platform_;
  MainWindowModel model_{platform_};
};

// Every field, so that two settings compare as one text and a difference names its field.
std::string Describe(const ConvertSettings& s) {
  std::string out;
  // Each value becomes one "name=value" line, which lets a failed EXPECT_EQ show the differing
  // field as a differing line.
  auto add = [&out](const char* name, const std::string& value) { out += std::string(name) + "=" + value + "\n"; };
  auto text = [](const Text& t) { return ToUtf8(t); };
  add("LineWidth", std::to_string(s.LineWidth));
  add("ForceCr", std::to_string(s.ForceCr));
  add("BlankLnLimit", std::to_string(s.BlankLnLimit));
  add("NoPostHdr", std::to_string(s.NoPostHdr));
  add("HrLineStr", text(s.HrLineStr));
  // All six heading lines carry the name "Hn"; only their order, H1 first, tells them apart.
  for (const Text* h : {&s.H1Str, &s.H2Str, &s.H3Str, &s.H4Str, &s.H5Str, &s.H6Str}) add("Hn", text(*h));
  // An opening and a closing string share one line with "|" between them, so text that slips from
  // one to the other still shows: "**|" differs from "|**".
  add("B", text(s.B_BraStr + u"|" + s.B_KetStr));
  add("I", text(s.I_BraStr + u"|" + s.I_KetStr));
  add("U", text(s.U_BraStr + u"|" + s.U_KetStr));
  add("C", text(s.C_BraStr + u"|" + s.C_KetStr));
  add("IndentStr", text(s.IndentStr));
  add("UlMarkStr", text(s.UlMarkStr));
  add("ZenNumber", std::to_string(s.ZenNumber));
  add("CellSepStr", text(s.CellSepStr));
  add("UseAltStr", std::to_string(s.UseAltStr));
  add("AddImgSrc", std::to_string(s.AddImgSrc));
  add("DefAltStr", text(s.DefAltStr));
  add("Alt", text(s.AltBraStr + u"|" + s.AltKetStr));
  add("InsertLink", std::to_string(s.InsertLink));
  add("OnlyExLink", std::to_string(s.OnlyExLink));
  add("AddCrLink", std::to_string(s.AddCrLink));
  add("Link", text(s.LinkBraStr + u"|" + s.LinkKetStr));
  add("InsLineStr", text(s.InsLineStr));
  add("InsHrClass", text(s.InsHrClass));
  // The three values are written side by side in the order Sct, Art, Nav, so 010 means only the
  // second is set.
  add("InsHr", std::to_string(s.InsHrSct) + std::to_string(s.InsHrArt) + std::to_string(s.InsHrNav));
  add("DelBlk", text(s.DelBlkCls + u"|" + s.DelBlkId));
  add("Markdown", std::to_string(s.Markdown));
  add("MdTable", std::to_string(s.MdTable));
  add("HeadText", text(s.HeadText));
  add("FootText", text(s.FootText));
  add("OutputCodePage", std::to_string(s.OutputCodePage));
  return out;
}

// Pins the values a first start shows, both as the converter receives them and as they stand in
// the controls.
TEST_F(SettingsTest, EmptyStoreShowsEveryDefault) {
  // An empty name selects the main store instead of a named file, which is why the caption and
  // CurrentSettingsFile further down stay without a name.
  model_.LoadSettings(u"");

  // The conversion settings a fresh installation converts with are the engine's own list.
  ConvertSettings filled;
  model_.FillConverterSettings(filled);
  EXPECT_EQ(Describe(filled), Describe(WindowDefaultSettings()));

  // The destination is held twice, as a number and as radio buttons, and both have to agree: 0
  // goes with ClipRadioBtn, 2 with SetDirRadioBtn.
  EXPECT_EQ(model_.Destination, 0);
  EXPECT_TRUE(model_.ClipRadioBtn.checked);
  EXPECT_FALSE(model_.SamDirRadioBtn.checked || model_.SetDirRadioBtn.checked);
  EXPECT_EQ(model_.AppNameEdit.text, u"xdg-open");
  EXPECT_EQ(model_.FilExtEdit.text, u"txt");
  EXPECT_EQ(model_.DstDirEdit.text, u"");
  EXPECT_EQ(model_.LastDir, u"");
  // A number box also exists twice, as edit text and as up-down position; a load has to set both.
  EXPECT_EQ(model_.TitLmtEdit.text, u"40");
  EXPECT_EQ(model_.TitLmtUpDown.position, 40);
  EXPECT_EQ(model_.LnWidEdit.text, u"80");
  EXPECT_EQ(model_.LnWidUpDown.position, 80);
  EXPECT_EQ(model_.BlkLmtEdit.text, u"5");
  // The box shows the escaped form, a backslash and an "s" for each blank; the blanks themselves
  // appear only in the converter's settings.
  EXPECT_EQ(model_.IndentEdit.text, u"\\s\\s");
  EXPECT_EQ(model_.CelSepEdit.text, u"\\t");
  EXPECT_EQ(model_.HeadMemo.text, u"タイトル [$TITLE]\r\n$LINE2");
  EXPECT_EQ(model_.FootMemo.text, u"");
  EXPECT_TRUE(model_.UseTrashCheck.checked);
  EXPECT_TRUE(model_.DropSubCheck.checked);
  EXPECT_TRUE(model_.NaturalCheck.checked);
  EXPECT_TRUE(model_.NaturalOrder);
  EXPECT_EQ(model_.CodePageComboBox.itemIndex, 0);
  for (const CheckControl* unticked : {&model_.OpenAppCheck, &model_.JoinCheck, &model_.Tit2NamCheck,
                                       &model_.TitCvExChCheck, &model_.TitCvSpcCheck, &model_.AddNoCheck,
                                       &model_.KillCheck, &model_.SureKillCheck, &model_.InsHdCheck, &model_.InsFtCheck})
    EXPECT_FALSE(unticked->checked);
  // Names are not made from titles, so the title options are disabled.
  EXPECT_FALSE(model_.TitLmtEdit.enabled || model_.TitLmtUpDown.enabled || model_.TitCvExChCheck.enabled ||
               model_.TitCvSpcCheck.enabled);
  EXPECT_EQ(model_.RepCheckListBox.Count(), 0);
  EXPECT_EQ(model_.Caption, u"Quillet");
  EXPECT_EQ(model_.CurrentSettingsFile, u"");
  // The flag must be off again once the load ends, because ticking Markdown applies no preset
  // while it is set.
  EXPECT_FALSE(model_.Loading);
}

// An INI value has to fit on one line, so the memo's line break is stored as the characters \r\n
// and its blank as \s. The real line end follows only after $LINE2.
TEST_F(SettingsTest, HeaderDefaultIsStoredEscapedAndReadsBackAsTwoLines) {
  model_.LoadSettings(u"");
  model_.SaveAsIniItemClick(PathOf("named.ini"));
  EXPECT_NE(Get("named.ini").find("HeadText=タイトル\\s[$TITLE]\\r\\n$LINE2\r\n"), std::string::npos);

  // The second model has its own main file, so the header text it shows can only come from
  // named.ini.
  MainWindowModel other(platform_);
  other.OpenMainStore(PathOf("other-main.INI"));
  other.LoadSettings(PathOf("named.ini"));
  EXPECT_EQ(other.HeadMemo.text, u"タイトル [$TITLE]\r\n$LINE2");
}

// A missing section must not disturb the others: the two "Option" keys are taken from the file
// while every conversion value falls back to its default.
TEST_F(SettingsTest, FileWithoutConvertSectionGivesConversionDefaults) {
  Put("main.INI", "[Option]\r\nAppName=mousepad\r\nOpenApp=1\r\n");
  model_.OpenMainStore(PathOf("main.INI"));
  model_.LoadSettings(u"");
  EXPECT_EQ(model_.AppNameEdit.text, u"mousepad");
  EXPECT_TRUE(model_.OpenAppCheck.checked);
  ConvertSettings filled;
  model_.FillConverterSettings(filled);
  EXPECT_EQ(Describe(filled), Describe(WindowDefaultSettings()));
}

// Every setting gets a value that differs from its default, goes through a named file and
// comes back into a second window unchanged.
TEST_F(SettingsTest, EverySettingSurvivesANamedFile) {
  model_.LoadSettings(u"");
  for (const SettingDef& setting : SettingsSchema()) {
    // Kinds that live in a plain member, such as the destination or a folder, need no control, so
    // the pointer may be null and those cases must not use it.
    Control* control = setting.control ? &setting.control(model_) : nullptr;
    // Blanks at the ends and enclosing double quotes are kept as typed.
    const Text typed = u"\" " + Text(setting.key) + u" \"";
    // The kind tells which concrete class is behind the Control pointer. The casts hold only while
    // the schema's kind matches the control it returns, so a new kind needs its own case here.
    switch (setting.kind) {
      case SettingKind::kNumber:
        // One above the minimum is in range and is not a default: the line width, for example,
        // becomes 2 where the default is 80.
        static_cast<EditControl*>(control)->text = FromUtf8(std::to_string(setting.upDown(model_).min + 1));
        break;
      case SettingKind::kFlag:
        // Turns the default round: a flag that defaults to "0" gets ticked, any other gets
        // unticked.
        static_cast<CheckControl*>(control)->checked = setting.defaultValue == u"0";
        break;
      case SettingKind::kText:
      case SettingKind::kEscapedText:
        static_cast<EditControl*>(control)->text = typed;
        break;
      case SettingKind::kEscapedMemo:
        // Holds quotes, a tab, a line break in the middle and one at the end, the characters that
        // would be lost or would split the value without escaping.
        static_cast<MemoControl*>(control)->text = u"a \"b\"\r\n\tc\r\n";
        break;
      case SettingKind::kDestination:
        // Only the number is set, not the radio button; the second model must derive the button
        // from the stored number.
        model_.Destination = 2;
        break;
      case SettingKind::kFieldText:
        setting.field(model_) = u"/some/where";
        break;
      case SettingKind::kComboIndex:
        static_cast<ComboControl*>(control)->itemIndex = 3;
        break;
    }
  }
  model_.SaveAsIniItemClick(PathOf("all.ini"));
  EXPECT_EQ(model_.Caption, u"Quillet - [all.ini]");
  EXPECT_EQ(model_.CurrentSettingsFile, PathOf("all.ini"));

  MainWindowModel other(platform_);
  other.OpenMainStore(PathOf("other-main.INI"));
  other.LoadIniItemClick(PathOf("all.ini"));
  // Walking the schema covers a newly added setting without a change here, and the key in the
  // message names the one that got lost.
  for (const SettingDef& setting : SettingsSchema())
    EXPECT_EQ(ToUtf8(SettingControlText(other, setting)), ToUtf8(SettingControlText(model_, setting)))
        << ToUtf8(setting.key);
  EXPECT_TRUE(other.SetDirRadioBtn.checked);
  EXPECT_TRUE(other.TitLmtEdit.enabled);  // Title2Name was ticked
  // SortNatural is ticked by default, so the loop above unticked it, and the load has to carry
  // that into NaturalOrder.
  EXPECT_FALSE(other.NaturalOrder);
  EXPECT_EQ(other.Caption, u"Quillet - [all.ini]");
  // Loading through the menu handler also remembers the file's folder and puts the file at the
  // front of the history.
  EXPECT_EQ(other.LastIniDir, FromUtf8(root_.string()));
  EXPECT_EQ(other.History.Get(0), PathOf("all.ini"));
}

// A readable number outside the range moves to the nearest limit, while text that isn't a usable
// number gives the default.
TEST_F(SettingsTest, StoredNumbersAreLimitedToTheirRange) {
  struct Case {
    const char* stored;
    const char16_t* lineWidth;
  };
  // With a range of 1 to 250 and a default of 80, -5 becomes 1 and 300 becomes 250. 99999999999 is
  // not cut to 250 but counts as unreadable and gives 80, as do the hexadecimal form and the empty
  // value. A blank before the digits is skipped.
  const Case cases[] = {
      {"LineWidth=99999999999", u"80"}, {"LineWidth=-5", u"1"},   {"LineWidth=abc", u"80"},
      {"LineWidth=300", u"250"},        {"LineWidth= 12", u"12"}, {"LineWidth=", u"80"},
      {"LineWidth=0x20", u"80"},        {"LineWidth=250", u"250"},
  };
  // The same path is written and loaded again in each round, so a load has to read the file anew.
  for (const Case& c : cases) {
    Put("n.ini", std::string("[Convert]\r\n") + c.stored + "\r\n");
    model_.LoadSettings(PathOf("n.ini"));
    EXPECT_EQ(model_.LnWidEdit.text, c.lineWidth) << c.stored;
    EXPECT_EQ(model_.LnWidEdit.text, FromUtf8(std::to_string(model_.LnWidUpDown.position))) << c.stored;
  }

  Put("n.ini",
      "[Option]\r\nTitleLimit=3\r\nDestination=7\r\nOutCodePage=9\r\nOpenApp=abc\r\nUseTrashCan=x\r\n"
      "[Convert]\r\nBlankLnLimit=0\r\n");
  model_.LoadSettings(PathOf("n.ini"));
  // Title lengths start at 8, so the stored 3 is raised to 8 rather than replaced by the default
  // 40.
  EXPECT_EQ(model_.TitLmtEdit.text, u"8");
  EXPECT_EQ(model_.BlkLmtEdit.text, u"1");
  EXPECT_EQ(model_.Destination, 0);
  EXPECT_TRUE(model_.ClipRadioBtn.checked);
  // A code page number without an entry leaves the combo with nothing chosen; the converter then
  // falls back to 932.
  EXPECT_EQ(model_.CodePageComboBox.itemIndex, -1);
  // Text that isn't a flag gives each check its own default, hence off here and on for the trash
  // can.
  EXPECT_FALSE(model_.OpenAppCheck.checked);
  EXPECT_TRUE(model_.UseTrashCheck.checked);
}

// No content may stop a load: what can be read is used, and the rest gets defaults.
TEST_F(SettingsTest, UnusualFilesReadAsDefaultsOrAsFarAsTheyGo) {
  struct Case {
    std::string name, bytes;
    const char16_t* lineWidth;
    const char16_t* appName;
  };
  // UTF-16 is recognised by its mark, and its literal is split before the digits because "\07"
  // would be read as one octal escape. The file of over 9 MiB is not used at all, not even its
  // valid width of 70. Of duplicate keys or sections the first counts. A value starts after the
  // first equals sign, so "70=1" is no number and gives 80.
  const Case cases[] = {
      {"empty", "", u"80", u"xdg-open"},
      {"binary", Bytes("\0\x01\xFF\xFE[Convert\0]\x80\x81=\n\r"), u"80", u"xdg-open"},
      {"utf16", Bytes("\xFF\xFE[\0C\0o\0n\0v\0e\0r\0t\0]\0\r\0\n\0L\0i\0n\0e\0W\0i\0d\0t\0h\0=\0""7\0""0\0"),
       u"70", u"xdg-open"},
      {"huge", "[Convert]\r\nLineWidth=70\r\n" + std::string(9 * 1024 * 1024, ';'), u"80", u"xdg-open"},
      {"duplicates", "[Option]\r\nAppName=first\r\nAppName=second\r\n[Convert]\r\nLineWidth=70\r\n"
                     "[convert]\r\nLineWidth=60\r\n", u"70", u"first"},
      {"no equals", "[Option]\r\nAppName\r\nstray text\r\n[Convert]\r\nLineWidth=70=1\r\n", u"80", u"xdg-open"},
  };
  for (const Case& c : cases) {
    Put(c.name + ".ini", c.bytes);
    model_.LoadSettings(PathOf(c.name + ".ini"));
    EXPECT_EQ(model_.LnWidEdit.text, c.lineWidth) << c.name;
    EXPECT_EQ(model_.AppNameEdit.text, c.appName) << c.name;
    EXPECT_EQ(model_.Caption, FromUtf8("Quillet - [" + c.name + ".ini]")) << c.name;
  }
}

TEST_F(SettingsTest, MissingNamedFileGivesDefaultsAndIsStillNamed) {
  // A value that is neither stored nor a default, to show that the load replaces what the box
  // held.
  model_.AppNameEdit.text = u"shown before";
  model_.LoadSettings(PathOf("gone.ini"));
  EXPECT_EQ(model_.AppNameEdit.text, u"xdg-open");
  EXPECT_EQ(model_.Caption, u"Quillet - [gone.ini]");
  EXPECT_EQ(model_.CurrentSettingsFile, PathOf("gone.ini"));
}

TEST_F(SettingsTest, SavingRightAfterLoadingRewritesOnlyWhenRulesExist) {
  for (const bool withRules : {false, true}) {
    SCOPED_TRACE(withRules ? "with rules" : "without rules");
    model_.LoadSettings(u"");
    // The list may still hold the previous round's rules, so each round starts from an empty one.
    model_.RepCheckListBox.Clear();
    if (withRules) model_.RepCheckListBox.Add(u"a\tb", true);
    model_.SaveAsIniItemClick(PathOf("same.ini"));
    // Put a comment into the file and date it back: a rewrite would show in both.
    Put("same.ini", Get("same.ini") + ";note\r\n");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // Has to come after Put, since writing the file sets its time to now.
    fs::last_write_time(root_ / "same.ini", old);
    const std::string before = Get("same.ini");

    MainWindowModel other(platform_);
    other.OpenMainStore(PathOf("other-main.INI"));
    // Loading makes same.ini the current file, which is the file the save action writes to.
    other.LoadIniItemClick(PathOf("same.ini"));
    other.SaveIniActionExecute();
    if (withRules) {
      EXPECT_NE(fs::last_write_time(root_ / "same.ini"), old);
      EXPECT_EQ(SectionNames("same.ini"), (std::vector<std::string>{"Option", "Convert", "Replace"}));
    } else {
      EXPECT_EQ(fs::last_write_time(root_ / "same.ini"), old);
      EXPECT_EQ(Get("same.ini"), before);
    }
  }
}

// Rules are stored under numbered keys, so a leftover section would bring deleted rules back at
// the next start.
TEST_F(SettingsTest, DeletingEveryRuleRemovesTheReplaceSectionAtExit) {
  Put("main.INI", std::string(kMark) + "[Replace]\r\nFromStr1=\"a\"\r\nToStr1=\"b\"\r\nEnabled1=1\r\n");
  model_.OpenMainStore(PathOf("main.INI"));
  model_.LoadSettings(u"");
  // Stops here if the rule was not read, because there would then be nothing to delete.
  ASSERT_EQ(model_.RepCheckListBox.Count(), 1);
  // The delete action works on the selected row, so one has to be selected first.
  model_.RepCheckListBox.itemIndex = 0;
  model_.DelRepActionExecute();
  model_.SaveWindowState();
  EXPECT_EQ(Get("main.INI").find("[Replace]"), std::string::npos);
  EXPECT_EQ(Get("main.INI").find("FromStr1"), std::string::npos);
}

TEST_F(SettingsTest, MainFileWrittenAtExitHoldsItsSectionsInOrder) {
  model_.LoadSettings(u"");
  model_.Compact = true;
  model_.CmpPosCombo.itemIndex = 2;
  model_.LastIniDir = u"/ini";
  model_.LastTxtDir = u"/txt";
  model_.RepCheckListBox.Add(u"x\ty", false);
  // Goes into the open main store before the save, so that the saved file holds the geometry too.
  // The last argument chooses the compact window's own set of values.
  WriteWindowGeometry(model_.MainStore(), {10, 20, 300, 200}, true);
  model_.SaveWindowState();
  EXPECT_EQ(SectionNames("main.INI"),
            (std::vector<std::string>{"General", "IniHistory", "Option", "Convert", "Replace"}));

  // A new store reads the file from disk, so the checks below see what was written and not what
  // the model still holds.
  IniStore stored(PathOf("main.INI"));
  const WindowGeometry compact = ReadWindowGeometry(stored, true);
  EXPECT_EQ(compact.left, 10);
  EXPECT_EQ(compact.top, 20);
  EXPECT_EQ(compact.width, 300);
  EXPECT_EQ(compact.height, 200);
  // The pair of the other mode keeps its value (here: its default, as it was never written).
  EXPECT_EQ(stored.ReadString(kGeneralSection, u"WinWidth", u"none"), u"none");

  MainWindowModel restored(platform_);
  // Restores the window's own state from the store passed in; this model never opens a main store.
  RestoreWindowSettings(restored, stored);
  EXPECT_TRUE(restored.Compact);
  EXPECT_EQ(restored.CmpPosCombo.itemIndex, 2);
  EXPECT_EQ(restored.LastIniDir, u"/ini");
  EXPECT_EQ(restored.LastTxtDir, u"/txt");
}

// Resetting deletes main.INI, returns the controls to defaults and lets go of the named file,
// which itself is not touched.
TEST_F(SettingsTest, ResetDeletesTheMainFileAndShowsDefaults) {
  model_.LoadSettings(u"");
  model_.AppNameEdit.text = u"vi";
  model_.SaveWindowState();
  ASSERT_TRUE(fs::exists(root_ / "main.INI"));
  model_.SaveAsIniItemClick(PathOf("named.ini"));
  ASSERT_EQ(model_.CurrentSettingsFile, PathOf("named.ini"));

  model_.DefaultIniItemClick();
  EXPECT_FALSE(fs::exists(root_ / "main.INI"));
  EXPECT_EQ(model_.AppNameEdit.text, u"xdg-open");
  EXPECT_EQ(model_.Caption, u"Quillet");
  // No settings file is current, so "save" has nothing to write to.
  EXPECT_EQ(model_.CurrentSettingsFile, u"");
  // Removed by hand so that a save which still remembered the name would show by creating the file
  // again.
  fs::remove(root_ / "named.ini");
  model_.SaveIniActionExecute();
  EXPECT_FALSE(fs::exists(root_ / "named.ini"));
  EXPECT_FALSE(fs::exists(root_ / "main.INI"));
}

// The folder doesn't exist, so the write throws. The name may become current only after a
// successful write; otherwise the caption would name a file that was never made.
TEST_F(SettingsTest, FailedSaveKeepsTheCurrentFile) {
  model_.LoadSettings(u"");
  EXPECT_THROW(model_.SaveAsIniItemClick(PathOf("no-such-folder/x.ini")), std::system_error);
  EXPECT_EQ(model_.CurrentSettingsFile, u"");
  EXPECT_EQ(model_.Caption, u"Quillet");
}

TEST_F(SettingsTest, HistoryKeepsOneEntryPerFileAtTheFront) {
  Put("a.ini", "");
  Put("b.ini", "[Option]\r\nAppName=b\r\n");
  model_.LoadIniItemClick(PathOf("a.ini"));
  model_.LoadIniItemClick(PathOf("b.ini"));
  ASSERT_EQ(model_.History.Get(1), PathOf("a.ini"));
  // The history is b, a at this point. Opening entry 1 moves a.ini to the front and gives a, b, so
  // the same index means b.ini in the next call.
  model_.FileHistItemClick(1);
  model_.FileHistItemClick(1);  // b.ini, now second
  EXPECT_EQ(model_.History.Count(), 2);
  EXPECT_EQ(model_.History.Get(0), PathOf("b.ini"));
  EXPECT_EQ(model_.AppNameEdit.text, u"b");
  EXPECT_EQ(model_.Caption, u"Quillet - [b.ini]");
  model_.FileHistItemClick(5);  // past the end: nothing happens
  EXPECT_EQ(model_.CurrentSettingsFile, PathOf("b.ini"));
}

// The destination is read before the output folder; the folder and join flag still count
// for the readiness of the job once the whole file is read.
TEST_F(SettingsTest, LoadedDestinationMakesTheJobReady) {
  // A job also needs a source file; the output name "page" checked below is taken from this path
  // without its extension.
  model_.HtmFileList.Add(u"/docs/page.html");
  Put("d.ini", "[Option]\r\nDestination=2\r\nDstDir=/out\r\n");
  model_.LoadSettings(PathOf("d.ini"));
  EXPECT_TRUE(model_.SetDirRadioBtn.checked);
  EXPECT_EQ(model_.FilNamEdit.text, u"page");
  EXPECT_TRUE(model_.CanConvert);
}

// Some boxes hold escapes that the converter needs resolved, others are passed on literally.
// Indent, link, heading and cell separator strings turn \s, \t and \" into the characters, while
// the rule line, the class list and the footer keep the backslash.
TEST_F(SettingsTest, ConverterTakesTheControlsAsTheConversionNeedsThem) {
  model_.LoadSettings(u"");
  model_.IndentEdit.text = u"\\s\\s";
  model_.HrStrEdit.text = u"\\s";
  model_.InsHrClsEdit.text = u"a\\sb";
  model_.LnkBraEdit.text = u"\\\"";
  model_.HEdit[0].text = u"#\\s";
  model_.FootMemo.text = u"foot \\s";
  model_.InsFtCheck.checked = true;
  ConvertSettings cv;
  model_.FillConverterSettings(cv);
  EXPECT_EQ(cv.IndentStr, u"  ");
  EXPECT_EQ(cv.HrLineStr, u"\\s");
  EXPECT_EQ(cv.InsHrClass, u"a\\sb");
  EXPECT_EQ(cv.LinkBraStr, u"\"");
  EXPECT_EQ(cv.H1Str, u"# ");
  EXPECT_EQ(cv.CellSepStr, u"\t");
  EXPECT_EQ(cv.HeadText, u"");  // the header box is not ticked, the memo keeps its text
  EXPECT_EQ(cv.FootText, u"foot \\s");

  struct NumberCase {
    const char16_t* lineWidth;
    const char16_t* blankLimit;
    int width, limit;
  };
  // Typed numbers follow the same rule as stored ones: "abc" or an empty box gives 80 and 5, and
  // 300 and 101 are cut to 250 and 100.
  const NumberCase numbers[] = {
      {u"abc", u"x", 80, 5}, {u"", u"", 80, 5}, {u"300", u"101", 250, 100}, {u"0", u"0", 1, 1}, {u"72", u"2", 72, 2},
  };
  for (const NumberCase& n : numbers) {
    model_.LnWidEdit.text = n.lineWidth;
    model_.BlkLmtEdit.text = n.blankLimit;
    model_.FillConverterSettings(cv);
    EXPECT_EQ(cv.LineWidth, n.width) << ToUtf8(n.lineWidth);
    EXPECT_EQ(cv.BlankLnLimit, n.limit) << ToUtf8(n.blankLimit);
  }

  // Indexes 0 to 4 choose the five encodings; -1 for no choice and 5, past the last entry, both
  // fall back to 932, the value of index 0.
  const std::pair<int, int> codePages[] = {{-1, 932}, {0, 932}, {1, 50220}, {2, 20932},
                                           {3, 65001}, {4, 1200}, {5, 932}};
  for (const auto& [index, codePage] : codePages) {
    model_.CodePageComboBox.itemIndex = index;
    model_.FillConverterSettings(cv);
    EXPECT_EQ(cv.OutputCodePage, codePage) << index;
  }
}

TEST_F(SettingsTest, SchemaKeysAreConverterFieldsAndReadOrderKeepsEverySetting) {
  model_.LoadSettings(u"");
  for (const SettingDef& setting : SettingsSchema()) {
    // Only the conversion section's keys are handed to the converter by name, so only they must
    // match a field that SetSettingByName accepts. A renamed key would fail here.
    if (setting.section != kConvertSection) continue;
    ConvertSettings cv;
    EXPECT_TRUE(SetSettingByName(cv, setting.key, SettingControlText(model_, setting))) << ToUtf8(setting.key);
  }
  const auto order = SettingsReadOrder();
  // The read order rearranges the schema, so equal sizes guard against a setting that is dropped
  // on the way and never loaded.
  ASSERT_EQ(order.size(), SettingsSchema().size());
  EXPECT_EQ(order[0]->key, u"LastDir");
  // A key that isn't found gives order.size(), one past the last index. Both returns are size_t,
  // which the deduced return type needs.
  const auto position = [&](std::u16string_view key) {
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i]->key == key) return i;
    return order.size();
  };
  EXPECT_EQ(position(u"Destination"), position(u"AppName") + 1);
  EXPECT_EQ(position(u"Markdown"), position(u"SortNatural") + 1);  // first of "Convert"
}

}  // namespace
}  // namespace quillet
