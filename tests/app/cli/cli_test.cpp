// The real program run as a child process: files, bytes, exit statuses and messages of the
// unattended command line. Every test has its own settings and runtime folders, so tests can
// run in parallel, and every run checks that the main settings file was left as it was.
#include <arpa/inet.h>
#include <iconv.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/cli_fixture.h"
#include "tests/support/http_test_server.h"
#include "tests/support/other_user.h"
#include "tests/support/process_runner.h"
#include "tests/support/temp_dir.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;
using testing::CannedResponse;
using testing::ChildProcess;
using testing::HttpTestServer;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::TempDir;

using namespace quillet::testing;
using CliTest = testing::CliFixture;

// --- Printing (the clipboard destination) ---------------------------------------------------

TEST_F(CliTest, PrintsTheTextAsUtf8WithLineFeeds) {
  // The page declares its character set, so nothing here depends on detection. The same conversion
  // sent to a file would end its lines with CR LF; on standard output they end with LF alone.
  const std::string page = WriteWork("page.html", Html("abc 日本語<br>def", "<meta charset=\"UTF-8\">"));
  const ProcessResult r = Quillet({page});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  EXPECT_EQ(r.Out, "abc 日本語\ndef\n");
  EXPECT_EQ(r.Err, "");
  // A run without any settings file must work from its defaults and must not create one as a side
  // effect.
  EXPECT_FALSE(fs::exists(MainSettingsFile()));
}

// One sentence goes in under six byte forms and has to come out the same, so a failure points at
// how the input was recognised and not at the conversion.
TEST_F(CliTest, FindsTheCharacterSetOfEachInput) {
  const std::string plain = Html("<p>" + kSentence + "</p>");
  // The META has to match the bytes: this text goes with the EUC-JP entry, and encoding it as
  // anything else would test a page that lies about itself.
  const std::string declaring =
      Html("<p>" + kSentence + "</p>", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">");
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"Shift_JIS without META", Encode(plain, "SHIFT_JIS")},
      {"EUC-JP with META", Encode(declaring, "EUC-JP")},
      {"ISO-2022-JP", Encode(plain, "ISO-2022-JP")},
      {"UTF-8 without META", plain},
      {"UTF-16LE with BOM", "\xFF\xFE" + Encode(plain, "UTF-16LE")},
      {"UTF-16BE with BOM", "\xFE\xFF" + Encode(plain, "UTF-16BE")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult r = Quillet({WriteWork("page.html", c.bytes)});
    EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
    // The paragraph brings an empty line with it, as the expected text of the references test
    // below shows, so the sentence is searched for instead of comparing the whole output.
    EXPECT_NE(r.Out.find(kSentence), std::string::npos) << r.Out;
  }
}

// The same three inputs run twice, and JoinText is the one difference between the runs. Printing
// stands for the clipboard, where a later text replaces an earlier one.
TEST_F(CliTest, PrintsTheLastDocumentOrAllOfThemJoined) {
  const std::string a = WriteWork("a.html", Html("first"));
  const std::string b = WriteWork("b.html", Html("second"));
  const std::string c = WriteWork("c.html", Html("third"));
  const std::string joined = WriteWork("join.ini", Settings({"[Option]", "JoinText=1"}));

  ProcessResult r = Quillet({a, b, c});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  // All three pages are converted, but without JoinText each text takes the place of the one
  // before it, so only "third" is left.
  EXPECT_EQ(r.Out, "third\n");

  r = Quillet({"-I" + joined, a, b, c});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  EXPECT_EQ(r.Out, "first\nsecond\nthird\n");
}

TEST_F(CliTest, ConvertsTheBundledSample) {
  // The path is built by joining adjacent string literals at compile time, so QUILLET_SOURCE_DIR
  // has to expand to a quoted string.
  const ProcessResult r = Quillet({QUILLET_SOURCE_DIR "/samples/sample.html"});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  EXPECT_NE(r.Out.find("Quillet へようこそ"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("not in the output"), std::string::npos) << "script text leaked into the output";
}

// --- Output files -------------------------------------------------------------------------

// References give their characters wherever the text goes; a Shift_JIS file holds the
// stand-ins of the characters it lacks, for references and literal characters alike.
TEST_F(CliTest, ReferencesAndLiteralCharactersGiveTheSameTextOnEveryOutput) {
  // The first paragraph writes the four characters as references, the second as themselves, so
  // each expected text holds the same line twice.
  const std::string page = WriteWork(
      "refs.html", Html("<p>&copy; &mdash; &nbsp;x &#x1F600;<p>\u00A9 \u2014 \u00A0x \U0001F600", "<meta charset=\"UTF-8\">"));
  ProcessResult r = Quillet({page});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  // Standard output is UTF-8 and loses nothing: the no-break space stays U+00A0 and the emoji
  // stays whole.
  EXPECT_EQ(r.Out, "\n\u00A9 \u2014 \u00A0x \U0001F600\n\n\u00A9 \u2014 \u00A0x \U0001F600\n");
  r = Quillet({"-O" + Work("refs.txt"), page});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  EXPECT_EQ(ReadWork("refs.txt"), "\r\n(c) \x81\x7C  x ?\r\n\r\n(c) \x81\x7C  x ?\r\n");
}

// "abc 日本語" as one output line in each of the five encodings.
const std::string kShiftJisLine = "abc \x93\xFA\x96\x7B\x8C\xEA\r\n";

TEST_F(CliTest, OutputPathWritesShiftJisWithCrLfAndNothingToStdout) {
  const std::string page = WriteWork("page.html", Html("abc 日本語", "<meta charset=\"UTF-8\">"));
  // The folder has to exist before the run, because saving into a missing folder fails the job. It
  // holds nothing else, so its listing can later be compared as a whole.
  dir_.MakeDir("work/out");
  const ProcessResult r = Quillet({"-O" + Work("out/result.txt"), page});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(ReadWork("out/result.txt"), kShiftJisLine);
  EXPECT_EQ(Entries(Work("out")), std::set<std::string>{"result.txt"}) << "a temporary file was left behind";
}

// An -O value without a folder part is taken relative to the input and not to the current folder,
// so the output belongs in docs, and the last check makes sure that the work folder got none.
TEST_F(CliTest, OutputNameAloneWritesBesideTheInput) {
  const std::string page = WriteWork("docs/page.html", Html("abc 日本語", "<meta charset=\"UTF-8\">"));
  const ProcessResult r = Quillet({"-Oname.md", page});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  EXPECT_EQ(ReadWork("docs/name.md"), kShiftJisLine);
  EXPECT_FALSE(WorkHas("name.md"));
}

// The same page is written once for each OutCodePage value and compared byte for byte, line end
// and byte-order mark included.
TEST_F(CliTest, SettingsFileChoosesTheOutputEncoding) {
  const std::string page = WriteWork("page.html", Html("abc 日本語", "<meta charset=\"UTF-8\">"));
  const struct {
    const char* outCodePage;
    // Marks and text are separate literals because a hex escape takes in each hex digit that
    // follows, and "a", "b" and "c" are such digits. The UTF-16 entry needs its s suffix: without
    // it the string would stop at the first NUL, after FF FE 61. Its characters are little-endian,
    // so U+65E5 stands as E5 65.
    std::string bytes;
  } cases[] = {
      {"0", kShiftJisLine},
      {"1", "abc \x1B$BF|K\\8l\x1B(B\r\n"},
      {"2", "abc \xC6\xFC\xCB\xDC\xB8\xEC\r\n"},
      {"3", "\xEF\xBB\xBF" "abc \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\r\n"},
      {"4", "\xFF\xFE" "a\0b\0c\0 \0\xE5\x65\x2C\x67\x9E\x8A\r\0\n\0"s},
      {"9", kShiftJisLine},  // no such entry: Shift_JIS
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("OutCodePage=") + c.outCodePage);
    const std::string ini = WriteWork("enc.ini", Settings({"[Option]", "OutCodePage="s + c.outCodePage}));
    const ProcessResult r = Quillet({"-I" + ini, "-O" + Work("out.txt"), page});
    EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
    EXPECT_EQ(ReadWork("out.txt"), c.bytes);
  }
}

// Two files of one name ask for different encodings, so the first bytes of the output tell which
// was read: EF BB BF for the 3 in the settings folder, FF FE for the 4 in the current one. The
// switch is also given in lower case here.
TEST_F(CliTest, RelativeSettingsNameIsLookedUpInTheSettingsFolder) {
  const std::string page = WriteWork("page.html", Html("abc 日本語", "<meta charset=\"UTF-8\">"));
  dir_.Write("config/quillet/named.ini", Settings({"[Option]", "OutCodePage=3"}));
  WriteWork("named.ini", Settings({"[Option]", "OutCodePage=4"}));  // the current folder does not count
  const ProcessResult r = Quillet({"-inamed.ini", "-O" + Work("out.txt"), page});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  EXPECT_EQ(ReadWork("out.txt").substr(0, 3), "\xEF\xBB\xBF");
}

TEST_F(CliTest, MainSettingsFileIsReadAndNeverWritten) {
  const std::string page = WriteWork("page.html", Html("abc 日本語", "<meta charset=\"UTF-8\">"));
  // No byte-order mark, LF ends, a comment and stray text: any write-back would change them.
  const std::string original = "; mine\n[Option]\nOutCodePage=3\nstray text\n[Convert]\nLineWidth=\"40\"\n";
  dir_.Write("config/quillet/quillet.INI", original);
  ProcessResult r = Quillet({"-O" + Work("out.txt"), page});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  // The UTF-8 mark proves that the main settings file was really read; without this check, a
  // program that ignored the file would pass as well.
  EXPECT_EQ(ReadWork("out.txt").substr(0, 3), "\xEF\xBB\xBF");
  // A failing job ends along another path than a successful one, and that path must not write the
  // settings back either.
  r = Quillet({Work("missing.html")});
  EXPECT_EQ(r.ExitCode, kExitFailed) << Describe(r);
  EXPECT_EQ(testing::ReadFile(MainSettingsFile()), original);
}

// --markdown puts the Markdown preset over the settings loaded, the new settings included,
// and leaves the settings file alone.
TEST_F(CliTest, MarkdownSwitchAppliesThePresetOverTheSettingsLoaded) {
  // The rows and cells have no end tags on purpose. RowStart closes the open cell before it adds a
  // row, so the second TR is enough to end the first row. The table comes to 1 column and 2 rows,
  // and 2 is well within the bound of 4 * 2 + 64 = 72 cells, so it stays a pipe table.
  const std::string page = WriteWork(
      "page.html", Html("<h2>T</h2><p><b>b</b> <code>c</code> <a href=\"x.html#s\">x</a></p>"
                        "<table><tr><th>h<tr><td>d</table>",
                        "<meta charset=\"UTF-8\">"));
  // Two settings the preset has to live with: the code page must still show in the output, and
  // neither line may change in the file.
  const std::string settings = "[Option]\nOutCodePage=3\n[Convert]\nLineWidth=\"40\"\n";
  dir_.Write("config/quillet/quillet.INI", settings);
  // The output name has no extension, so that the one added comes from the preset.
  const ProcessResult r = Quillet({"--markdown", "-O" + Work("out"), page});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  // The preset's extension, the file's code page (UTF-8 with its byte-order mark).
  EXPECT_EQ(ReadWork("out.md"), "\xEF\xBB\xBF## T\r\n\r\n&nbsp;\r\n\r\n**b** `c` [x](x.html#s)  \r\n\r\n"
                                "| h |\r\n| --- |\r\n| d |\r\n\r\n");
  EXPECT_EQ(testing::ReadFile(MainSettingsFile()), settings);
}

// The inputs lie in different folders, and a full output path gathers them into one file that
// belongs to neither folder.
TEST_F(CliTest, JoinsSeveralInputsIntoOneFile) {
  const std::string a = WriteWork("a.html", Html("first"));
  const std::string b = WriteWork("b/b.html", Html("second"));
  const std::string ini = WriteWork("join.ini", Settings({"[Option]", "JoinText=1"}));
  const ProcessResult r = Quillet({"-I" + ini, "-O" + Work("all.txt"), a, b});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  // Nothing is put between the documents: each brings its own line end, and the second starts
  // right after it.
  EXPECT_EQ(ReadWork("all.txt"), "first\r\nsecond\r\n");
}

TEST_F(CliTest, WritesOneFilePerDocument) {
  const std::string a = WriteWork("one/a.html", Html("first"));
  const std::string b = WriteWork("two/b.html", Html("second"));
  dir_.MakeDir("work/out");
  const std::string chosen =
      WriteWork("chosen.ini", Settings({"[Option]", "Destination=2", "DstDir=" + Work("out"), "FileExt=md"}));

  // The chosen folder of the settings; the name given with -O is not used for several outputs.
  ProcessResult r = Quillet({"-I" + chosen, "-Oignored", a, b});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  // Comparing the whole listing also shows that no file called "ignored" was written beside the
  // two expected ones.
  EXPECT_EQ(Entries(Work("out")), (std::set<std::string>{"a.md", "b.md"}));
  EXPECT_EQ(ReadWork("out/a.md"), "first\r\n");
  EXPECT_EQ(ReadWork("out/b.md"), "second\r\n");

  // -O with a name alone puts each output beside its input.
  r = Quillet({"-Oignored.txt", a, b});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  // With several outputs one name cannot serve them all, so each takes the name of its input:
  // one/a.html gives one/a.txt and two/b.html gives two/b.txt.
  EXPECT_EQ(ReadWork("one/a.txt"), "first\r\n");
  EXPECT_EQ(ReadWork("two/b.txt"), "second\r\n");
  EXPECT_FALSE(WorkHas("one/ignored.txt"));
}

TEST_F(CliTest, NamesOutputsAfterTitles) {
  // The title holds three characters that are awkward in file names: a slash, which would even
  // split the path, a colon and a question mark.
  const std::string single = WriteWork("single.html", Html("body", "<title>A/B: C?</title>"));
  const std::string titled =
      WriteWork("titled.ini", Settings({"[Option]", "Destination=1", "Title2Name=1"}));
  ProcessResult r = Quillet({"-I" + titled, single});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  // The three characters are dropped and not replaced, while the space between the words stays:
  // "A/B: C?" gives "AB C".
  EXPECT_EQ(ReadWork("AB C.txt"), "body\r\n");

  // Two documents of one title: the second overwrites the first, or gets a serial number.
  const std::string a = WriteWork("a.html", Html("first", "<title>Same</title>"));
  const std::string b = WriteWork("b.html", Html("second", "<title>Same</title>"));
  dir_.MakeDir("work/over");
  // With Title2Name only the folder of the -O path is used; the name x.txt gives way to the
  // titles.
  r = Quillet({"-I" + titled, "-O" + Work("over/x.txt"), a, b});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  // One entry for two documents: both want Same.txt, and without serial numbers the later one
  // wins.
  EXPECT_EQ(Entries(Work("over")), std::set<std::string>{"Same.txt"});
  EXPECT_EQ(ReadWork("over/Same.txt"), "second\r\n");

  const std::string numbered =
      WriteWork("numbered.ini", Settings({"[Option]", "Title2Name=1", "AddSerNo=1"}));
  dir_.MakeDir("work/numbered");
  r = Quillet({"-I" + numbered, "-O" + Work("numbered/x.txt"), a, b});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  EXPECT_EQ(ReadWork("numbered/Same.txt"), "first\r\n");
  // The first document finds Same.txt free and takes it without a number. The second finds it
  // taken and moves on to (1), which goes before the extension.
  EXPECT_EQ(ReadWork("numbered/Same(1).txt"), "second\r\n");
}

// Serial numbers also step around files that were there before the run, not just around outputs of
// the same job.
TEST_F(CliTest, SerialNumberKeepsAnExistingOutput) {
  const std::string page = WriteWork("page.html", Html("new"));
  WriteWork("out.txt", "old");
  WriteWork("out(1).txt", "older");
  const std::string ini = WriteWork("serial.ini", Settings({"[Option]", "AddSerNo=1"}));
  ProcessResult r = Quillet({"-I" + ini, "-O" + Work("out.txt"), page});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  EXPECT_EQ(ReadWork("out.txt"), "old");
  EXPECT_EQ(ReadWork("out(1).txt"), "older");
  // out.txt and out(1).txt are both taken, so the search goes on to the first free number, 2.
  EXPECT_EQ(ReadWork("out(2).txt"), "new\r\n");

  r = Quillet({"-O" + Work("out.txt"), page});  // without serial numbers the file is replaced
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  EXPECT_EQ(ReadWork("out.txt"), "new\r\n");
}

TEST_F(CliTest, FramesTheTextWithHeaderAndFooter) {
  const std::string page = WriteWork("page.html", Html("abc<br>def", "<title>Page</title>"));
  // The doubled backslashes leave \s, \r and \n in the file as written, and the program turns them
  // into a space and a line end when it reads them. $TITLE is then replaced, so the header reads
  // "Title: Page" with "---" on the line below.
  const std::string ini = WriteWork("frame.ini", Settings({"[Option]", "InsertHead=1", "HeadText=Title:\\s$TITLE\\r\\n---",
                                                           "InsertFoot=1", "FootText=end"}));
  const ProcessResult r = Quillet({"-I" + ini, "-O" + Work("out.txt"), page});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  // Neither HeadText nor FootText ends with a line break in the settings, yet both the header and
  // the footer are closed with one.
  EXPECT_EQ(ReadWork("out.txt"), "Title: Page\r\n---\r\nabc\r\ndef\r\nend\r\n");
}

// The order of the inputs matters: the good page comes first, so its output is already on disk
// when the second input fails.
TEST_F(CliTest, FailureMidBatchKeepsTheOutputsAlreadyWritten) {
  const std::string a = WriteWork("a.html", Html("first"));
  const std::string missing = Work("missing.html");
  const ProcessResult r = Quillet({"-Oname.txt", a, missing});
  EXPECT_EQ(r.ExitCode, kExitFailed) << Describe(r);
  // The message has the cause on one line and the input on the next, so that a user with many
  // inputs can tell which one failed.
  EXPECT_NE(r.Err.find(kCannotLoad + "\n" + missing), std::string::npos) << r.Err;
  // The failure shows in the exit status only; finished outputs are not rolled back. With two
  // inputs the file is called a.txt, not name.txt.
  EXPECT_EQ(ReadWork("a.txt"), "first\r\n");
}

TEST_F(CliTest, OpensTheOutputInTheChosenApplication) {
  const std::string page = WriteWork("page.html", Html("text"));
  const struct {
    const char* app;
    int exitCode;
  } cases[] = {
      {"/bin/true", kExitDone},
      {"/nonexistent/viewer", kExitFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.app);
    // The output of the case before has to go, or the last check could be met by an old file
    // although this run wrote nothing.
    fs::remove(Work("out.txt"));
    const std::string ini = WriteWork("open.ini", Settings({"[Option]", "OpenApp=1", "AppName="s + c.app}));
    const ProcessResult r = Quillet({"-I" + ini, "-O" + Work("out.txt"), page});
    // A viewer that cannot be started fails the whole job, even though the conversion itself went
    // well.
    EXPECT_EQ(r.ExitCode, c.exitCode) << Describe(r);
    if (c.exitCode == kExitFailed) {
      EXPECT_NE(r.Err.find("出力ファイルを開けません"), std::string::npos) << r.Err;
    }
    EXPECT_EQ(ReadWork("out.txt"), "text\r\n") << "the output is written before it is opened";
  }
}

// Deleting the sources is the one step that destroys data: it runs only after everything
// else succeeded, and a confirmation nobody can answer counts as Cancel.
TEST_F(CliTest, DeletesTheSourcesOnlyAfterASuccessfulJob) {
  const struct {
    const char* name;
    std::vector<std::string> settings;
    std::string output;
    int exitCode;
    // Whether the source is gone after the run. This is kept apart from the exit status because
    // the two differ: an unanswered confirmation leaves the page in place, and the job still
    // counts as done.
    bool deleted;
  } cases[] = {
      {"done", {}, "out.txt", kExitDone, true},
      {"output not saved", {}, "nodir/out.txt", kExitFailed, false},
      {"confirmation without a terminal", {"SureKill=1"}, "out.txt", kExitDone, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The page is written anew for each case, since the first case deletes it.
    const std::string page = WriteWork("page.html", Html("text"));
    // The text is put together by hand so that the extra lines of a case are appended to the still
    // open [Option] section.
    std::string ini = "\xEF\xBB\xBF[Option]\r\nKillHtml=1\r\nUseTrashCan=0\r\n";
    for (const std::string& line : c.settings) ini += line + "\r\n";
    const ProcessResult r = Quillet({"-I" + WriteWork("kill.ini", ini), "-O" + Work(c.output), page});
    EXPECT_EQ(r.ExitCode, c.exitCode) << Describe(r);
    EXPECT_EQ(WorkHas("page.html"), !c.deleted);
    // The case that cannot save has no output to compare, so the text is checked only for the jobs
    // that ended well.
    if (c.exitCode == kExitDone) {
      EXPECT_EQ(ReadWork("out.txt"), "text\r\n");
    }
  }
}

// --- Kinds of input -------------------------------------------------------------------------

TEST_F(CliTest, FolderInputIsSearchedWithItsSubfoldersAndWildcardsAreNot) {
  // The three files differ in extension and depth: .html at the top, .htm one folder down, and a
  // .txt that holds HTML but must be passed over because of its extension.
  WriteWork("docs/a.html", Html("alpha"));
  WriteWork("docs/sub/b.htm", Html("beta"));
  WriteWork("docs/c.txt", Html("gamma"));
  const std::string joined = WriteWork("join.ini", Settings({"[Option]", "JoinText=1"}));

  ProcessResult r = Quillet({"-I" + joined, Work("docs")});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  // The words are searched for one by one, so the test does not depend on the order in which a
  // folder's files are found.
  EXPECT_NE(r.Out.find("alpha"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("beta"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("gamma"), std::string::npos) << r.Out;

  r = Quillet({"-I" + joined, Work("docs/*.htm*")});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  // The pattern matches a.html in docs itself. sub/b.htm would fit by its name, but a wildcard
  // does not go down into subfolders, unlike a folder given as input.
  EXPECT_EQ(r.Out, "alpha\n");
}

// --- Failures -------------------------------------------------------------------------------

TEST_F(CliTest, InputsThatCannotBeLoadedFailTheJob) {
  // The target of the link is never created, so the name exists in the folder while opening it
  // fails.
  const std::string dangling = Work("dangling.html");
  fs::create_symlink(Work("nowhere.html"), dangling);
  const std::string fifo = Work("fifo.html");
  // Opening a pipe for reading waits until somebody opens it for writing, and nobody does here. A
  // program that opened it like an ordinary file would hang instead of ending with a status.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char* name;
    std::string item;
    bool namesItem;  // the job's own message with the item, not a system error
  } cases[] = {
      {"missing file", Work("missing.html"), true},
      {"dangling symbolic link", dangling, true},
      {"pipe, which would block", fifo, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult r = Quillet({c.item});
    EXPECT_EQ(r.ExitCode, kExitFailed) << Describe(r);
    EXPECT_EQ(r.Out, "");
    EXPECT_FALSE(r.Err.empty());
    // The pipe case promises only that some message appears; its wording is left open.
    if (c.namesItem) {
      EXPECT_NE(r.Err.find(kCannotLoad), std::string::npos) << r.Err;
      EXPECT_NE(r.Err.find(c.item), std::string::npos) << r.Err;
    }
  }
}

// Run as "nobody" when the tests run as root, whom permissions do not bind.
TEST_F(CliTest, UnreadableInputFailsTheJob) {
  const std::string page = WriteWork("secret.html", Html("secret"));
  HandOverTree(dir_.Path());
  // Mode 0 denies reading to the owner as well, so the page is unreadable for the chosen user
  // whether or not that user owns it. Root would still get through, hence the change of user
  // below.
  ASSERT_EQ(::chmod(page.c_str(), 0), 0);
  ProcessOptions options = Options();
  options.RunAsUser = PermissionBoundUser();
  const ProcessResult r = QuilletWith({page}, options);
  EXPECT_EQ(r.ExitCode, kExitFailed) << Describe(r);
  EXPECT_EQ(r.Out, "");
  // The message has to name the page, because the exit status alone does not say which input was
  // refused.
  EXPECT_NE(r.Err.find(page), std::string::npos) << r.Err;
}

TEST_F(CliTest, NoInputsIsNotReady) {
  dir_.MakeDir("work/empty");
  // Four ways to end up without a document: no arguments at all, switches without an input, a
  // folder with nothing in it, and a pattern that matches nothing. The last two do name something,
  // but count as no input once they have been searched.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"-O" + Work("out.txt"), "-Isome.ini", "-x"},
      {Work("empty")},
      {Work("*.none")},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const ProcessResult r = Quillet(args);
    EXPECT_EQ(r.ExitCode, kExitNotReady) << Describe(r);
    EXPECT_NE(r.Err.find(kNeedInput), std::string::npos) << r.Err;
    // The second case names this file with -O; a run that is not ready must not leave even an
    // empty output there.
    EXPECT_FALSE(WorkHas("out.txt"));
  }
}

// A folder destination needs an output name; the window would ask for it, the command line
// reports what is missing and converts nothing.
TEST_F(CliTest, FolderDestinationWithoutANameIsNotReady) {
  // Each case below lacks one thing the destination needs, either a name or a folder, and the
  // message has to ask for exactly that thing.
  const std::string a = WriteWork("a.html", Html("first"));
  const std::string b = WriteWork("b.html", Html("second"));
  const struct {
    const char* name;
    std::vector<std::string> settings;
    std::vector<std::string> inputs;
    const std::string& message;
  } cases[] = {
      {"two inputs beside themselves", {"Destination=1"}, {a, b}, kNeedFileName},
      {"two inputs in a chosen folder", {"Destination=2", "DstDir=" + work_}, {a, b}, kNeedFileName},
      {"a chosen folder that is not set", {"Destination=2"}, {a}, kNeedFolder},
      {"an address, which cannot go beside itself", {"Destination=1"}, {"http://127.0.0.1:9/page.html"}, kNeedFolder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string ini = "\xEF\xBB\xBF[Option]\r\n";
    for (const std::string& line : c.settings) ini += line + "\r\n";
    std::vector<std::string> args{"-I" + WriteWork("dest.ini", ini)};
    args.insert(args.end(), c.inputs.begin(), c.inputs.end());
    const ProcessResult r = Quillet(args);
    // The status is "not ready" and not "failed", so the destination is checked before the inputs
    // are loaded. The address case relies on this: the test starts no server for it.
    EXPECT_EQ(r.ExitCode, kExitNotReady) << Describe(r);
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    // a.txt is the name the first input would get in a run that goes through, as the last part of
    // this test shows.
    EXPECT_FALSE(WorkHas("a.txt"));
  }

  // One input beside itself takes its name from the input.
  const ProcessResult r = Quillet({"-I" + WriteWork("same.ini", Settings({"[Option]", "Destination=1"})), a});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  EXPECT_EQ(ReadWork("a.txt"), "first\r\n");
}

TEST_F(CliTest, OutputThatCannotBeSavedFailsAndIsNotCreatedElsewhere) {
  const std::string page = WriteWork("page.html", Html("text"));
  // With its extension the name has 304 characters, while the usual Linux file systems allow 255
  // bytes for one name. The folder itself is fine, so only the name can be the reason for the
  // failure.
  const std::string tooLong = std::string(300, 'n') + ".txt";
  const struct {
    const char* name;
    std::string output;
  } cases[] = {
      {"folder that does not exist", Work("nodir/out.txt")},
      {"name longer than the file system allows", Work(tooLong)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult r = Quillet({"-O" + c.output, page});
    EXPECT_EQ(r.ExitCode, kExitFailed) << Describe(r);
    EXPECT_NE(r.Err.find(kSaveFailed), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(c.output), std::string::npos) << r.Err;
    // The whole work folder is compared, so a temporary file left behind or an output saved under
    // a shortened name would show up too.
    EXPECT_EQ(Entries(work_), std::set<std::string>{"page.html"});
  }
}

TEST_F(CliTest, FailedWriteKeepsWhatWasThere) {
  const std::string page = WriteWork("page.html", Html("text"));
  WriteWork("file.txt", "precious");
  // The folder is given the name of an output and is not empty, so it can neither be replaced by a
  // file nor be removed as an empty folder.
  dir_.MakeDir("work/taken.txt/inside");
  const struct {
    const char* name;
    std::string output;
  } cases[] = {
      {"folder part is a file", Work("file.txt/out.txt")},
      {"output name is a folder", Work("taken.txt")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult r = Quillet({"-O" + c.output, page});
    EXPECT_EQ(r.ExitCode, kExitFailed) << Describe(r);
    EXPECT_NE(r.Err.find(kSaveFailed), std::string::npos) << r.Err;
    // Everything is checked in both cases, whichever of the two names the run was aimed at: a
    // failed save may touch neither.
    EXPECT_EQ(ReadWork("file.txt"), "precious");
    EXPECT_TRUE(fs::is_directory(Work("taken.txt/inside")));
    EXPECT_EQ(Entries(work_), (std::set<std::string>{"file.txt", "page.html", "taken.txt"}));
  }
}

TEST_F(CliTest, FailedWriteInAReadOnlyFolderKeepsTheOldOutput) {
  const std::string page = WriteWork("page.html", Html("text"));
  const std::string old = WriteWork("locked/out.txt", "precious");
  HandOverTree(dir_.Path());
  // Mode 0500 lets the owner list and enter the folder but not create, rename or delete anything
  // in it. It is set last, after the old output has been put there.
  ASSERT_EQ(::chmod(Work("locked").c_str(), 0500), 0);
  ProcessOptions options = Options();
  options.RunAsUser = PermissionBoundUser();
  const ProcessResult r = QuilletWith({"-O" + old, page}, options);
  EXPECT_EQ(r.ExitCode, kExitFailed) << Describe(r);
  EXPECT_NE(r.Err.find(kSaveFailed), std::string::npos) << r.Err;
  // The old text must survive whole: a save that emptied the file first and failed afterwards
  // would lose it.
  EXPECT_EQ(testing::ReadFile(old), "precious");
}

// --- Settings files of every shape -----------------------------------------------------------

TEST_F(CliTest, AnySettingsFileIsReadWithoutHarm) {
  const std::string page = WriteWork("page.html", Html("abc 日本語", "<meta charset=\"UTF-8\">"));
  std::string binary;
  // 37 is odd, so the sequence 11, 48, 85 and so on passes through all 256 byte values before it
  // repeats, 16 times over the 4096 bytes. The data is therefore the same in every run and holds
  // NULs and broken characters.
  for (int i = 0; i < 4096; ++i) binary += char((i * 37 + 11) % 256);
  std::string huge = "\xEF\xBB\xBF[Option]\r\n";
  for (int i = 0; huge.size() < 3'000'000; ++i) huge += "Key" + std::to_string(i) + "=" + std::string(40, 'v') + "\r\n";
  // The one key that matters comes after some three million bytes of filler, so a reader that
  // gives up early would miss it and the output would lack the UTF-8 mark.
  huge += "OutCodePage=3\r\n";
  const std::string utf16Body = "[Option]\r\nOutCodePage=3\r\n";
  const struct {
    const char* name;
    std::string bytes;
    // Entries without a value are only run, with no look at their output. The entry with
    // duplicates expects the UTF-8 mark because the first value counts: OutCodePage is 3, then 4,
    // then 1 under [OPTION], and 3 is used.
    std::optional<std::string> bom;  // the byte-order mark of the file output, when known
  } cases[] = {
      {"empty", "", ""},
      {"binary", binary, std::nullopt},
      {"UTF-16LE", "\xFF\xFE" + Encode(utf16Body, "UTF-16LE"), "\xEF\xBB\xBF"},
      {"UTF-16BE", "\xFE\xFF" + Encode(utf16Body, "UTF-16BE"), "\xEF\xBB\xBF"},
      {"Shift_JIS without a mark", Encode("[Option]\r\nHeadText=見出し\r\nOutCodePage=3\r\n", "SHIFT_JIS"),
       "\xEF\xBB\xBF"},
      {"huge", huge, "\xEF\xBB\xBF"},
      {"one line of a megabyte", "[Option]\r\nDstDir=" + std::string(1 << 20, 'd'), ""},
      {"absurd numbers",
       Settings({"[Option]", "Destination=7", "OutCodePage=-2147483649", "TitleLimit=0", "[Convert]",
                 "LineWidth=99999999999999999999", "BlankLnLimit=-2147483648", "ForceCr=1"}),
       std::nullopt},
      {"negative and zero numbers",
       Settings({"[Option]", "Destination=-1", "OutCodePage=-1", "TitleLimit=-5", "[Convert]", "LineWidth=0",
                 "BlankLnLimit=0", "ForceCr=1"}),
       std::nullopt},
      {"duplicate sections and keys",
       Settings({"[Option]", "OutCodePage=3", "OutCodePage=4", "[OPTION]", "OutCodePage=1"}), "\xEF\xBB\xBF"},
      {"lines without =", Settings({"[Option]", "[Option", "Option]", "[]", "[", "OutCodePage", "=", "==3", "OutCodePage=3"}),
       "\xEF\xBB\xBF"},
      {"NUL bytes", "[Option]\r\nOut\0CodePage=3\r\n\0\0\0=\0\r\nOutCodePage=3\r\n"s, std::nullopt},
      {"control characters in escaped texts",
       Settings({"[Convert]", "H1Str=\\", "IndentStr=\\s\\t\\n\\r\\\"\\", "CellSepStr=\\x", "[Option]",
                 "HeadText=\\\\\\", "InsertHead=1", "FileExt=..."}),
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string ini = WriteWork("odd.ini", c.bytes);
    if (!c.bom) {
      // Whatever destination and numbers the file makes of the run, it ends with a status.
      Quillet({"-I" + ini, page});
      continue;
    }
    // Without this, a run that wrote nothing could be judged by the output of an earlier case.
    fs::remove(Work("out.txt"));
    const ProcessResult r = Quillet({"-I" + ini, "-O" + Work("out.txt"), page});
    // An ASSERT and not an EXPECT, since after a failed run there may be no output to read.
    ASSERT_EQ(r.ExitCode, kExitDone) << Describe(r);
    EXPECT_EQ(ReadWork("out.txt").substr(0, c.bom->size()), *c.bom);
  }
}

TEST_F(CliTest, SettingsFileThatCannotBeReadGivesTheDefaults) {
  const std::string page = WriteWork("page.html", Html("abc 日本語", "<meta charset=\"UTF-8\">"));
  // A folder is a different failure from a missing file: on Linux it can be opened for reading,
  // and only the read itself fails.
  dir_.MakeDir("work/folder.ini");
  for (const std::string& ini : {Work("folder.ini"), Work("missing.ini")}) {
    SCOPED_TRACE(ini);
    const ProcessResult r = Quillet({"-I" + ini, page});
    // Settings that cannot be read are no error for the job; it goes on with the defaults, which
    // print the text.
    EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
    EXPECT_EQ(r.Out, "abc 日本語\n");
  }
  EXPECT_FALSE(fs::exists(Work("missing.ini"))) << "reading a settings file must not create it";
}

// --- Single instance ------------------------------------------------------------------------

TEST_F(CliTest, SecondInstanceGivesUpAndALockOfAKilledInstanceIsTakenOver) {
  HttpTestServer server;
  CannedResponse stall;
  stall.Body = Html("never complete");
  // The answer never ends, so the first instance stays in its download and keeps the lock until
  // the test kills it.
  stall.Stall = true;
  server.Serve("/stall.html", stall);
  const std::string page = WriteWork("page.html", Html("after"));

  ChildProcess first(kProgram, {server.Url("/stall.html")}, Options());
  // The lock is taken before the download starts: once the request arrives, it is held.
  ASSERT_TRUE(WaitFor([&server] { return !server.Requests().empty(); }, 15s)) << "the first instance never asked";

  const ProcessResult second = testing::RunProcess(kProgram, {page}, Options());
  EXPECT_EQ(second.ExitCode, kExitOtherInstance) << Describe(second);
  // Giving way happens before any conversion, so the page given to the second instance must not
  // appear.
  EXPECT_EQ(second.Out, "");

  // SIGKILL cannot be caught, so the first instance has no chance to tidy up. The lock has to go
  // away with the process itself.
  first.Kill(SIGKILL);
  // Waiting here also fixes the order: the first instance is certainly gone before the third
  // starts, which could otherwise still meet the lock.
  EXPECT_EQ(first.Wait().Signal, SIGKILL);

  const ProcessResult third = Quillet({page});
  EXPECT_EQ(third.ExitCode, kExitDone) << Describe(third);
  EXPECT_EQ(third.Out, "after\n");
}

// --- Downloads from a loopback server --------------------------------------------------------

class CliDownloadTest : public CliTest {
 protected:
  // Checked after each download test, whatever its outcome. Runs without --batch use this one
  // fixed name in the settings folder, so a file left there would be in the way of the next run.
  void TearDown() override {
    EXPECT_FALSE(fs::exists(SettingsDir() + "/" + kDownloadFile)) << "the download file was left behind";
  }

  // GoogleTest builds a new fixture for each test, so the server starts without pages and its list
  // of requests holds only those of the current test.
  HttpTestServer server_;
};

TEST_F(CliDownloadTest, ShiftJisPageWithoutMetaIsDecoded) {
  // Neither the header nor the page names a character set, so the bytes themselves are all the
  // program has to go by.
  server_.Serve("/page.html", {200, "OK", {{"Content-Type", "text/html"}}, Encode(Html(kSentence), "SHIFT_JIS")});
  const ProcessResult r = Quillet({server_.Url("/page.html")});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  EXPECT_EQ(r.Out, kSentence + "\n");
  const std::vector<testing::RecordedRequest> requests = server_.Requests();
  // Exactly one request: the page is fetched once and not asked for again after its character set
  // is found. The ASSERT also guards the index in the next line.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Headers.at("user-agent"), "Quillet");
}

TEST_F(CliDownloadTest, ShortcutFileDownloadsItsAddress) {
  // The page is reachable only through the address inside the shortcut, so its text in the output
  // proves that the shortcut was followed and not converted as a document.
  server_.Serve("/linked.html", {200, "OK", {}, Html("linked page")});
  const std::string shortcut =
      WriteWork("link.url", "[InternetShortcut]\r\nURL=" + server_.Url("/linked.html") + "\r\n");
  const ProcessResult r = Quillet({shortcut});
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  EXPECT_EQ(r.Out, "linked page\n");
}

// The body of an error page is a document like any other (the server's 404 body here).
TEST_F(CliDownloadTest, ErrorPageBodyIsConverted) {
  const ProcessResult r = Quillet({server_.Url("/missing.html")});
  // The HTTP status does not decide about the job: once a body has arrived, the run is done. A
  // missing local file, by contrast, fails the job.
  EXPECT_EQ(r.ExitCode, kExitDone) << Describe(r);
  EXPECT_EQ(r.Out, "no such page\n");
}

TEST_F(CliDownloadTest, UnreachableServerFailsTheJob) {
  // No server listens on this port, so the connection itself fails and, unlike with an error page,
  // there is no body to convert.
  const std::string url = "http://127.0.0.1:" + std::to_string(testing::UnusedLoopbackPort()) + "/page.html";
  const ProcessResult r = Quillet({url});
  EXPECT_EQ(r.ExitCode, kExitFailed) << Describe(r);
  EXPECT_NE(r.Err.find(kCannotLoad), std::string::npos) << r.Err;
  // The address is named in the message just as the path of a missing file is.
  EXPECT_NE(r.Err.find(url), std::string::npos) << r.Err;
}

}  // namespace
}  // namespace quillet
