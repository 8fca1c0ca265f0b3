// The preview: what the window's controls ask for, and that its text is what the job writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/settings/app_paths.h"
#include "app/settings/ini_store.h"
#include "app/window/main_window_model.h"
#include "app/window/settings_schema.h"
#include "codec/codepage.h"
#include "fake_platform.h"
#include "job/preview.h"
#include "util/utf.h"
#include "window_model_fixture.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

// Checks that converting one list entry for display gives what a real conversion gives: the same
// lines, output name and failure message. A test sets the model's controls, takes a request from
// CurrentPreviewRequest and passes it to ConvertForPreview; some tests then run
// ConvertActionExecute and compare with the file or the clipboard. The request reflects the
// controls at the moment it is taken, so every setting has to be in place before that call. The
// last test instead saves the pane's state and restores it into a second model.
class PreviewTest : public WindowModelFixture {
 protected:
  // The lines of an output file as a reader of it sees them.
  static StringList FileLines(const Text& path, int codePage) {
    std::ifstream in(ToUtf8(path), std::ios::binary);
    // The extra parentheses around the first iterator keep this a variable; without them the line
    // would declare a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Text text = DecodeBytes(bytes, codePage);
    StringList lines;
    // Lines are expected to end in CR LF, and the step of 2 skips that pair. For "a\r\n\r\n" the
    // starts are 0, 3 and 5, which gives "a" and an empty line, and no further line for the final
    // pair.
    for (size_t start = 0; start < text.size();) {
      const size_t end = text.find(u"\r\n", start);
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }
};

// For each setting, the preview of the focused entry holds exactly the lines the job then
// writes into that entry's file, and names that file.
TEST_F(PreviewTest, ShowsWhatTheJobWritesUnderEachSetting) {
  // One page for all cases, so it holds something for each setting to act on. The © does not exist
  // in code page 932, so in those cases the preview must also show what the encoding makes of it.
  const std::string page =
      "<html><head><meta charset=utf-8><title>見本 &amp; Sample</title></head><body>"
      "<h1>Intro</h1><p>「<b>重要</b>」です。 © 2026 — <i>emphasis</i>, <code>a*b</code> and "
      "<a href=\"http://example.com/x\">a link</a>.</p><ul><li>one<ul><li>inner</li></ul></li><li>two</li></ul>"
      "<table><tr><th>名前</th><th>Name</th></tr><tr><td>東京</td><td>Tokyo</td></tr></table>"
      "<p>禁則処理のある日本語の長い文は、指定した桁数で折り返されます。This English sentence wraps by words too."
      "</p><pre>  kept\n    as is</pre></body></html>";
  struct Case {
    const char* name;
    std::function<void(MainWindowModel&)> set;
    // Used only to decode the written file; it does not set the model. It has to agree with the
    // code page the case leaves selected, which is 932 where `set` does not touch the combo box.
    int codePage;  // of the written file
  };
  const Case cases[] = {
      {"defaults", [](MainWindowModel&) {}, 932},
      {"markdown",
       [](MainWindowModel& m) {
         m.MarkdownCheck.checked = true;
         m.MarkdownCheckClick();
         m.MdTableCheck.checked = true;
       },
       932},
      {"width, kinsoku, aligned table",
       [](MainWindowModel& m) {
         m.LnWidEdit.text = u"24";
         m.FrcCrCheck.checked = m.KinsokuCheck.checked = m.TblAlgnCheck.checked = true;
       },
       932},
      {"marks, links, header, footer, rule",
       [](MainWindowModel& m) {
         m.HEdit[0].text = u"## ";
         m.B_BraEdit.text = m.B_KetEdit.text = u"*";
         m.LinkCheck.checked = true;
         m.ExtLnkCheck.checked = false;
         m.InsHdCheck.checked = m.InsFtCheck.checked = true;
         m.HeadMemo.text = u"[$TITLE]";
         m.FootMemo.text = u"-- $FNAME";
         // The group captures "o" and is inserted twice, so the "Tokyo" in the table becomes
         // "Tookyo".
         m.RepCheckListBox.items = {u"/T(o)kyo/\tT$1$1kyo"};
         m.RepCheckListBox.checked = {true};
       },
       932},
      {"UTF-8", [](MainWindowModel& m) { m.CodePageComboBox.itemIndex = 3; }, 65001},
      {"EUC-JP", [](MainWindowModel& m) { m.CodePageComboBox.itemIndex = 2; }, 20932},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one model, so the defaults are restored before each one; otherwise the
    // Markdown case would leak into those after it. `c.set` runs last so that its values win.
    model_.DefaultIniItemClick();
    model_.HtmFileList.Clear();
    model_.AddItem(Input("first.html", "<p>first"));
    model_.AddItem(Input("page.html", page));
    model_.DstDirEdit.text = FromUtf8((dir_ / "out").string());
    model_.DestRadioBtnClick(2);
    model_.FilNamEdit.text = u"unused";  // each document is named after its entry
    model_.FilNamEditChange();
    c.set(model_);
    // Focuses page.html, the second entry, so a preview that always took the first one would fail
    // here.
    model_.HtmFileList.itemIndex = 1;

    const std::optional<PreviewRequest> request = model_.CurrentPreviewRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->item, model_.HtmFileList.items[1]);
    Converter cv;
    const PreviewResult preview = ConvertForPreview(*request, cv);
    ASSERT_TRUE(preview.loaded) << ToUtf8(preview.message);
    EXPECT_EQ(preview.charset, u"UTF-8");
    EXPECT_EQ(preview.title, u"見本 & Sample");
    EXPECT_EQ(preview.outputName, FromUtf8((dir_ / "out" / "page.").string()) + model_.FilExtEdit.text);

    ASSERT_TRUE(model_.CanConvert);
    model_.ConvertActionExecute();
    ASSERT_EQ(model_.LastOutcome, JobOutcome::kDone);
    // The file is opened under the name the preview gave, so a wrong name fails here as well as
    // wrong lines.
    EXPECT_EQ(preview.lines, FileLines(preview.outputName, c.codePage));
    // Every case writes the same file name. Without this, a file left by the previous case could
    // stand in for one that was not written.
    fs::remove_all(dir_ / "out");
    fs::create_directories(dir_ / "out");
  }
}

TEST_F(PreviewTest, NamesTheOutputAsTheJobWould) {
  const Text page = Input("page.html", "<title>Annual Report</title><p>x");
  model_.AddItem(page);
  // No destination was clicked yet: the initial 0 is the clipboard, which has a fixed name instead
  // of a path.
  EXPECT_EQ(model_.CurrentPreviewRequest()->settings.naming.Destination, 0);
  Converter cv;
  EXPECT_EQ(ConvertForPreview(*model_.CurrentPreviewRequest(), cv).outputName, kClipboardName);

  model_.DestRadioBtnClick(1);
  model_.Tit2NamCheck.checked = true;
  model_.Tit2NamCheckClick();  // the name edit shows the placeholder until the job runs
  EXPECT_EQ(ConvertForPreview(*model_.CurrentPreviewRequest(), cv).outputName,
            FromUtf8((dir_ / "in" / "Annual Report.txt").string()));
  // The title option is still ticked here; reporting the edit through FilNamEditChange is what
  // makes the typed name win over "Annual Report".
  model_.FilNamEdit.text = u"typed";
  model_.FilNamEditChange();
  EXPECT_EQ(ConvertForPreview(*model_.CurrentPreviewRequest(), cv).outputName,
            FromUtf8((dir_ / "in" / "typed.txt").string()));
}

TEST_F(PreviewTest, AnEntryThatCannotBeLoadedGivesTheJobsMessage) {
  EXPECT_FALSE(model_.CurrentPreviewRequest());  // an empty list has nothing to preview
  const Text missing = FromUtf8((dir_ / "in" / "missing.html").string());
  model_.AddItem(missing);
  Converter cv;
  const PreviewResult result = ConvertForPreview(*model_.CurrentPreviewRequest(), cv);
  EXPECT_FALSE(result.loaded);
  EXPECT_EQ(result.message, u"入力HTML文書を取得できません\r\n" + missing);

  model_.HtmFileList.Clear();
  // The nested repeats can split 3000 letters in a huge number of ways, and the final "b" keeps
  // `$` from matching after them. The search has to be given up, and the preview must report that
  // as a failure with a message.
  model_.AddItem(Input("runaway.html", std::string(3000, 'a') + "b"));
  model_.RepCheckListBox.items = {u"/(a+)+$/\tx"};
  model_.RepCheckListBox.checked = {true};
  const PreviewResult runaway = ConvertForPreview(*model_.CurrentPreviewRequest(), cv);
  EXPECT_FALSE(runaway.loaded);
  EXPECT_FALSE(runaway.message.empty());
}

// A joined output's later entries follow the lines of the entries before them, so that
// their first heading gets the blank line before it there too.
TEST_F(PreviewTest, ALaterEntryOfAJoinedOutputFollowsEarlierLines) {
  model_.AddItem(Input("a.html", "<p>one"));
  model_.AddItem(Input("b.html", "<h2>Two</h2><p>two"));
  model_.JoinCheck.checked = true;
  model_.JoinCheckClick();
  model_.HtmFileList.itemIndex = 1;
  Converter cv;
  const PreviewResult joined = ConvertForPreview(*model_.CurrentPreviewRequest(), cv);
  model_.ConvertActionExecute();
  const Text clipboard = platform_.clipboard;
  Text expected;
  for (const Text& line : joined.lines) expected += line + u"\r\n";
  // The clipboard holds the output of both entries while the preview holds the second one's lines,
  // so only the end of the clipboard is compared.
  EXPECT_TRUE(clipboard.ends_with(expected)) << ToUtf8(clipboard);
  EXPECT_EQ(joined.lines.front(), u"");  // the blank line before the heading
}

TEST_F(PreviewTest, PaneStateIsKeptWithinReason) {
  model_.PreviewShown = true;
  model_.PreviewWidth = 512;
  model_.PreviewRendered = false;
  model_.PreviewSplit = 300;
  model_.SaveWindowState();
  // A second model starts without the values set above, so finding them there proves that they
  // went through the store.
  MainWindowModel again(platform_);
  RestoreWindowSettings(again, model_.MainStore());
  EXPECT_TRUE(again.PreviewShown);
  EXPECT_EQ(again.PreviewWidth, 512);
  EXPECT_FALSE(again.PreviewRendered);
  EXPECT_EQ(again.PreviewSplit, 300);

  // Written straight into the store, as a hand-edited file could have them. Restoring pulls each
  // to its nearest limit: -5 up to the least width, 5000 down to 900.
  model_.MainStore().WriteInteger(kGeneralSection, u"PreviewWidth", -5);
  model_.MainStore().WriteInteger(kGeneralSection, u"PreviewSplit", 5000);
  RestoreWindowSettings(again, model_.MainStore());
  EXPECT_EQ(again.PreviewWidth, kLeastPreviewWidth);
  EXPECT_EQ(again.PreviewSplit, 900);
}

}  // namespace
}  // namespace quillet
