// The conversion job as the window runs it, with a scripted platform.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/settings/app_paths.h"
#include "app/window/main_window_model.h"
#include "fake_platform.h"
#include "util/utf.h"
#include "window_model_fixture.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

// Runs the conversion job through the window model's handlers and checks what it leaves behind:
// clipboard text, files on disk, messages and the state of the controls. Most tests list their
// inputs, set options, call ConvertActionExecute and then read the model and the records in
// platform_. The job runs to its end inside that call, so scripted answers and Esc states have to
// be queued before it. Controls are set as fields, and a test calls the matching handler or
// UpdateJobState itself where the model has to react.
class JobTest : public WindowModelFixture {};

TEST_F(JobTest, ClipboardGetsTheLastDocumentOrAllWhenJoined) {
  AddInputs({Input("a.html", "<p>one"), Input("b.html", "<p>two"), Input("c.html", "<p>three")});
  model_.InsHdCheck.checked = true;
  model_.HeadMemo.text = u"[$TITLE]";
  ASSERT_TRUE(model_.CanConvert);
  model_.ConvertActionExecute();
  // None of the inputs has a title, so the header line comes out as "[]". Without joining, just
  // the last of the three documents is left on the clipboard.
  EXPECT_EQ(platform_.clipboard, u"[]\r\n\r\nthree\r\n");

  model_.JoinCheck.checked = true;
  model_.JoinCheckClick();
  model_.ConvertActionExecute();
  // Joined documents follow each other in list order, and each still gets its own header line.
  EXPECT_EQ(platform_.clipboard, u"[]\r\n\r\none\r\n[]\r\n\r\ntwo\r\n[]\r\n\r\nthree\r\n");
  EXPECT_EQ(model_.LastOutcome, JobOutcome::kDone);
}

TEST_F(JobTest, OneItemBesideItsInputIsWrittenUnderTheTypedName) {
  AddInputs({Input("page.html", "<title>T</title><p>text")});
  model_.DestRadioBtnClick(1);
  EXPECT_EQ(model_.FilNamEdit.text, u"page");  // the preview
  model_.FilNamEdit.text = u"typed";
  model_.FilNamEditChange();
  model_.CodePageComboBox.itemIndex = 3;  // UTF-8
  ASSERT_TRUE(model_.CanConvert);
  model_.ConvertActionExecute();
  // The typed name gets ".txt" and lands in "in", the folder of the input. The file opens with the
  // UTF-8 byte order mark EF BB BF, then an empty line; the title is not part of the text.
  EXPECT_EQ(ReadOut("in/typed.txt"), "\xEF\xBB\xBF\r\ntext\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "in" / "page.txt"));
}

TEST_F(JobTest, ASecondItemThatCannotBeLoadedStopsTheJobAfterTheFirstWasWritten) {
  Text missing = FromUtf8((dir_ / "in" / "missing.html").string());
  AddInputs({Input("first.html", "<p>one"), missing});
  ChooseFolder(dir_ / "out");
  model_.FilNamEdit.text = u"x";
  model_.FilNamEditChange();
  model_.ConvertActionExecute();
  EXPECT_EQ(model_.LastOutcome, JobOutcome::kFailed);
  // With two separate outputs the typed "x" is not used: the file takes the name of its input.
  EXPECT_TRUE(fs::exists(dir_ / "out" / "first.txt"));
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_EQ(platform_.messages[0].caption, u"警告");
  EXPECT_EQ(platform_.messages[0].text, u"入力HTML文書を取得できません\r\n" + missing);
  EXPECT_TRUE(model_.HtmFileList.selected[1]);  // the failing row stays selected
  // Clean-up: not busy, cursor back, input flushed, ready again.
  EXPECT_FALSE(model_.Busy);
  EXPECT_EQ(platform_.busyCursor.back(), false);
  EXPECT_EQ(platform_.flushes.back(), false);
  model_.ConvertActionUpdate();
  EXPECT_TRUE(model_.ConvertAction.enabled);
  EXPECT_TRUE(model_.PageControl1.enabled);
}

TEST_F(JobTest, AddressesNeverUseTheFolderOfTheInput) {
  AddInputs({Input("a.html", "x"), u"https://example.invalid/page.html"});
  model_.DestRadioBtnClick(1);
  // 1 was asked for, but one address in the list is enough to move the choice to 2, the one
  // SetDirRadioBtn stands for, since an address has no local folder to write beside.
  EXPECT_EQ(model_.Destination, 2);
  EXPECT_FALSE(model_.SamDirRadioBtn.enabled);
  EXPECT_TRUE(model_.SetDirRadioBtn.checked);
}

TEST_F(JobTest, JoinedInputsFromSeveralFoldersLeaveTheFolderOfTheInput) {
  fs::create_directories(dir_ / "in" / "sub");
  AddInputs({Input("a.html", "x"), Input("sub/b.html", "y")});
  model_.DestRadioBtnClick(1);
  EXPECT_EQ(model_.Destination, 1);
  model_.JoinCheck.checked = true;
  model_.JoinCheckClick();
  // One joined file cannot lie beside inputs in both "in" and "in/sub", so joining moves the
  // choice from 1 to 2.
  EXPECT_EQ(model_.Destination, 2);
}

TEST_F(JobTest, EscapeBetweenDocumentsAbortsWithAConfirmation) {
  AddInputs({Input("a.html", "one"), Input("b.html", "two")});
  ChooseFolder(dir_ / "out");
  model_.FilNamEdit.text = u"joined";
  model_.FilNamEditChange();
  model_.JoinCheck.checked = true;
  model_.JoinCheckClick();
  // Each EscapeHeld call takes one entry: false lets a.html through, true stops the job before
  // b.html.
  platform_.escapeHeld = {false, true};
  model_.ConvertActionExecute();
  EXPECT_EQ(model_.LastOutcome, JobOutcome::kAborted);
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_EQ(platform_.messages[0].caption, u"確認");
  EXPECT_EQ(platform_.messages[0].text, u"変換を中断しました");
  EXPECT_EQ(platform_.flushes.front(), true);       // keys discarded at the abort
  EXPECT_FALSE(fs::exists(dir_ / "out" / "joined.txt"));  // the joined output is not written
}

// A load that fails because the user stopped it (the window ends a waiting download when
// Esc is held or the window closed) ends the job as Esc does, not as an input that is missing.
TEST_F(JobTest, ALoadTheUserStoppedAbortsLikeEscape) {
  const Text gone = Input("gone.html", "<p>two");
  AddInputs({Input("a.html", "<p>one"), gone});
  fs::remove(ToUtf8(gone));
  platform_.escapeHeld = {false, false, true};  // before each document, then after the failed load
  model_.ConvertActionExecute();
  // The script answers false once it is empty, so without the third entry this would end as
  // kFailed, like the missing input in the test further up.
  EXPECT_EQ(model_.LastOutcome, JobOutcome::kAborted);
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_EQ(platform_.messages[0].text, u"変換を中断しました");
  EXPECT_EQ(platform_.flushes.front(), true);
}

TEST_F(JobTest, StatusTextsFollowTheJob) {
  Text item = Input("a.html", "x");
  AddInputs({item});
  model_.ConvertActionExecute();
  ASSERT_GE(platform_.statusTexts.size(), 2u);
  EXPECT_EQ(platform_.statusTexts[0], u"変換中... " + item);
  EXPECT_EQ(platform_.statusTexts[1], u"変換完了!");
  // The model's status bar is separate from the texts sent to ShowStatus: after the job it shows
  // the number of inputs, here 1.
  EXPECT_EQ(model_.StatusBar1.text, u"1個の入力HTML文書が指定されています");
  EXPECT_EQ(platform_.pauses, std::vector<int>{500});
}

TEST_F(JobTest, DeletingSourcesAsksAndDropsAddresses) {
  Text a = Input("a.html", "a"), b = Input("b.html", "b");
  AddInputs({a, b, u"http://example.invalid/"});
  model_.KillCheck.checked = model_.SureKillCheck.checked = true;
  model_.UseTrashCheck.checked = false;
  // The address cannot be loaded here: convert only the files, then ask about deleting.
  model_.HtmFileList.Delete(2);
  model_.HtmFileList.Add(u"http://example.invalid/");
  model_.HtmFileList.Delete(2);
  // The rows were changed directly on the list, without a handler, so the model has to work out
  // its state again.
  model_.UpdateJobState(true);
  // This has to be scripted, because an empty script answers kOk and would confirm the deletion.
  platform_.answers = {MessageAnswer::kCancel};
  model_.ConvertActionExecute();
  EXPECT_TRUE(fs::exists(ToUtf8(a)));
  // Cancelling keeps the rows as well as the files, so the next run converts the same two inputs.
  EXPECT_EQ(model_.HtmFileList.Count(), 2);

  platform_.answers = {MessageAnswer::kOk};
  model_.ConvertActionExecute();
  EXPECT_FALSE(fs::exists(ToUtf8(a)));
  EXPECT_FALSE(fs::exists(ToUtf8(b)));
  EXPECT_EQ(model_.HtmFileList.Count(), 0);
  EXPECT_EQ(model_.StatusBar1.text, u"入力HTML文書を指定してください");
}

TEST_F(JobTest, TrashTakesAllSourcesAtOnce) {
  Text a = Input("a.html", "a"), b = Input("b.html", "b");
  AddInputs({a, b});
  model_.KillCheck.checked = true;
  model_.ConvertActionExecute();
  // The fake adds one entry per call, so a size of 1 shows that both paths went in a single
  // request.
  ASSERT_EQ(platform_.trashed.size(), 1u);
  EXPECT_EQ(platform_.trashed[0], (std::vector<Text>{a, b}));
  EXPECT_EQ(model_.HtmFileList.Count(), 0);
}

TEST_F(JobTest, AnApplicationThatCannotStartIsReportedAfterTheWrite) {
  AddInputs({Input("a.html", "a")});
  ChooseFolder(dir_ / "out");
  model_.FilNamEdit.text = u"out";
  model_.FilNamEditChange();
  model_.OpenAppCheck.checked = true;
  model_.AppNameEdit.text = u"viewer";
  // The fake still records the call before it returns false, so the path handed over can be
  // checked below.
  platform_.openSucceeds = false;
  model_.ConvertActionExecute();
  EXPECT_TRUE(fs::exists(dir_ / "out" / "out.txt"));
  ASSERT_EQ(platform_.opened.size(), 1u);
  EXPECT_EQ(platform_.opened[0].path, FromUtf8((dir_ / "out" / "out.txt").string()));
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_EQ(platform_.messages[0].text, u"出力ファイルを開けません");
}

TEST_F(JobTest, TitleMadeNameReplacesThePreviewOfASingleOutput) {
  AddInputs({Input("a.html", "<title>My: Page</title>text")});
  ChooseFolder(dir_ / "out");
  model_.Tit2NamCheck.checked = true;
  model_.UpdateJobState(true);
  model_.ConvertActionExecute();
  // The name comes from the title, not from "a.html", and loses the colon: "My: Page" becomes "My
  // Page".
  EXPECT_EQ(model_.FilNamEdit.text, u"My Page");
  EXPECT_TRUE(fs::exists(dir_ / "out" / "My Page.txt"));
}

TEST_F(JobTest, ARunawayRuleEndsTheJobWithItsOwnMessage) {
  AddInputs({Input("a.html", std::string(3000, 'a') + "b")});
  // The nested repeats can split the 3000 letters in exponentially many ways, and the final "b"
  // makes each one fail at "$". The matcher has to give up for the job to end in reasonable time.
  model_.RepCheckListBox.Add(u"/(a+)+$/\tx", true);
  model_.ConvertActionExecute();
  EXPECT_EQ(model_.LastOutcome, JobOutcome::kFailed);
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_FALSE(model_.Busy);
}

// A start from the desktop runs a ready job only when its text goes to files: standard
// output reaches nobody there, so a clipboard job waits in the window instead.
TEST_F(JobTest, ADesktopStartLeavesAClipboardJobToTheWindow) {
  using Start = MainWindowModel::UnattendedStart;
  const Text page = Input("page.html", "<p>text");
  const Text mainSettings = FromUtf8((dir_ / "config" / "main.INI").string());

  MainWindowModel toClipboard(platform_);
  // The result tells whether the job was run: false here, with the input still listed and ready to
  // convert.
  EXPECT_FALSE(toClipboard.FormCreate({page}, mainSettings, Start::kUnlessClipboard));
  EXPECT_TRUE(toClipboard.CanConvert);
  EXPECT_EQ(toClipboard.HtmFileList.items, StringList{page});
  EXPECT_FALSE(platform_.hasClipboardText);

  MainWindowModel toFile(platform_);
  // The -O argument names an output file, so the same start mode now runs the job at once. The
  // file lands beside the page.
  EXPECT_TRUE(toFile.FormCreate({page, u"-Oout.txt"}, mainSettings, Start::kUnlessClipboard));
  EXPECT_EQ(ReadOut("in/out.txt"), "\r\ntext\r\n");

  MainWindowModel window(platform_);
  // kNever holds the job back even when its text would go to a file.
  EXPECT_FALSE(window.FormCreate({page, u"-Oagain.txt"}, mainSettings, Start::kNever));
  EXPECT_FALSE(fs::exists(dir_ / "in" / "again.txt"));
}

}  // namespace
}  // namespace quillet
