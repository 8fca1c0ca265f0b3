// Jobs converted on worker threads: whatever their number, the job leaves the same files,
// messages, status texts, names and clipboard text as one that converts document after
// document, and nothing after a document that fails or after Esc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/settings/app_paths.h"
#include "app/window/main_window_model.h"
#include "fake_platform.h"
#include "tests/support/http_test_server.h"
#include "tests/support/temp_dir.h"
#include "job/document_workers.h"
#include "util/string_list.h"
#include "util/utf.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

// A platform with a document on standard input and Esc held from a given status text on.
class JobPlatform : public FakePlatform {
 public:
  std::optional<std::string> standardInput;  // read once
  int escapeFromStatus = -1;                 // Esc is held once this many status texts were shown

  bool ReadStandardInput(std::string& bytes) override {
    if (!standardInput) return false;
    bytes = std::move(*standardInput);
    standardInput.reset();
    return true;
  }
  bool EscapeHeld() override {
    return escapeFromStatus >= 0 && static_cast<int>(statusTexts.size()) >= escapeFromStatus;
  }
};

// What a job leaves behind that a user can see.
struct JobRecord {
  std::map<std::string, std::string> files;  // every file of the job's folder: relative path, bytes
  std::vector<Text> messages;                 // caption and text
  std::vector<Text> statusTexts;
  Text clipboard;
  Text fileName;
  JobOutcome outcome = JobOutcome::kDone;
  std::vector<bool> selected;

  bool operator==(const JobRecord&) const = default;
};

void PrintTo(const JobRecord& record, std::ostream* out) {
  *out << "outcome " << int(record.outcome) << ", name " << ToUtf8(record.fileName) << "\n";
  for (const auto& [name, bytes] : record.files) *out << "  " << name << ": " << bytes.size() << " bytes\n";
  for (const Text& message : record.messages) *out << "  message " << ToUtf8(message) << "\n";
}

// One job set up afresh in the same folder for every run, so that its paths, and so its
// messages, are the same.
class Scene {
 public:
  Scene(const fs::path& root, MainWindowModel& model, JobPlatform& platform)
      : model(model), platform(platform), root_(root) {}

  MainWindowModel& model;
  JobPlatform& platform;

  Text Input(const std::string& name, const std::string& html) const {
    fs::create_directories((root_ / name).parent_path());
    std::ofstream(root_ / name, std::ios::binary) << html;
    return Path(name);
  }
  Text Path(const std::string& name) const { return FromUtf8((root_ / name).string()); }
  void Add(std::initializer_list<Text> items) const {
    for (const Text& item : items) model.AddItem(item);
  }
  // Per-document outputs into the folder `name`; the file name a folder destination asks
  // for names only a single output.
  void ToFolder(const std::string& name) const {
    fs::create_directories(root_ / name);
    model.DstDirEdit.text = Path(name);
    model.DestRadioBtnClick(2);
    Name(u"x");
  }
  void BesideInputs() const {
    model.DestRadioBtnClick(1);
    Name(u"x");
  }
  void Name(const Text& name) const {
    model.FilNamEdit.text = name;
    model.FilNamEditChange();
  }
  void Join(const Text& name) const {
    model.JoinCheck.checked = true;
    model.JoinCheckClick();
    Name(name);
  }

 private:
  fs::path root_;
};

using SceneSetup = std::function<void(Scene&)>;

class ParallelJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", dir_.PathOf("config").c_str(), 1);
    SetProgramDir(FromUtf8(dir_.PathOf("program")));
  }
  void TearDown() override { SetProgramDir(u""); }

  fs::path JobFolder() const { return dir_.PathOf("job"); }

  // Sets the scene up afresh and runs its job with `workers`.
  JobRecord Run(int workers, const SceneSetup& setup, const std::function<void(JobPlatform&)>& script = {}) {
    fs::remove_all(JobFolder());
    fs::create_directories(JobFolder());
    JobPlatform platform;
    MainWindowModel model(platform);
    model.OpenMainStore(FromUtf8(dir_.PathOf("config/main.INI")));
    model.LoadSettings(u"");
    model.CodePageComboBox.itemIndex = 3;  // UTF-8: the bytes show every character
    Scene scene(JobFolder(), model, platform);
    setup(scene);
    if (script) script(platform);
    model.Workers = workers;
    EXPECT_TRUE(model.CanConvert) << ToUtf8(model.StatusBar1.text);
    model.ConvertActionExecute();

    JobRecord record;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(JobFolder())) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      record.files[fs::relative(entry.path(), JobFolder()).string()] =
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (const FakePlatform::Message& message : platform.messages) record.messages.push_back(message.caption + u"|" + message.text);
    record.statusTexts = platform.statusTexts;
    record.clipboard = platform.clipboard;
    record.fileName = model.FilNamEdit.text;
    record.outcome = model.LastOutcome;
    record.selected = model.HtmFileList.selected;
    EXPECT_FALSE(model.Busy);
    ExpectNoWorkingFilesLeft();
    return record;
  }

  // The job with one worker, and the same with two and with eight: the same record.
  JobRecord ExpectTheSameWithAnyWorkers(const SceneSetup& setup) {
    const JobRecord one = Run(1, setup);
    for (int workers : {2, 8}) {
      SCOPED_TRACE(std::to_string(workers) + " workers");
      EXPECT_EQ(Run(workers, setup), one);
    }
    return one;
  }

  // No download file and no temporary output file stays behind.
  void ExpectNoWorkingFilesLeft() const {
    for (const fs::path& folder : {fs::path(ToUtf8(AppDir())), JobFolder()}) {
      if (!fs::exists(folder)) continue;
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with("$$~DOWLD") || name.starts_with(".quillet-")) << entry.path();
      }
    }
  }

  testing::TempDir dir_{"parallel-job"};
};

TEST_F(ParallelJobTest, TitlesWithSerialNumbersAndAFailureInTheMiddle) {
  const JobRecord one = ExpectTheSameWithAnyWorkers([](Scene& s) {
    s.Add({s.Input("in/01.html", "<title>同じ</title><p>one"), s.Input("in/02.html", "<title>同じ</title><h1>two</h1>"),
           s.Input("in/03.html", "<title>別</title>three"), s.Path("in/04-missing.html"),
           s.Input("in/05.html", "<title>後</title>five"), s.Input("in/06.html", "six")});
    s.Input("out/同じ.txt", "kept");
    s.ToFolder("out");
    s.model.Tit2NamCheck.checked = s.model.AddNoCheck.checked = true;
  });
  EXPECT_EQ(one.outcome, JobOutcome::kFailed);
  EXPECT_EQ(one.files.at("out/同じ.txt"), "kept");
  EXPECT_NE(one.files.at("out/同じ(2).txt").find("two"), std::string::npos);
  EXPECT_TRUE(one.files.contains("out/同じ(1).txt") && one.files.contains("out/別.txt"));
  EXPECT_EQ(one.files.size(), 9u);  // five inputs, the earlier 同じ.txt and three outputs
  ASSERT_EQ(one.messages.size(), 1u);
  EXPECT_NE(one.messages[0].find(u"入力HTML文書を取得できません"), Text::npos);
}

TEST_F(ParallelJobTest, ADownloadFromTheLocalServerAmongFiles) {
  testing::HttpTestServer server;
  server.Serve("/page.html", {200, "OK", {{"Content-Type", "text/html"}}, "<title>web</title><p>downloaded"});
  const std::string url = server.Url("/page.html");
  const JobRecord one = ExpectTheSameWithAnyWorkers([&](Scene& s) {
    s.Add({s.Input("in/a.html", "<p>a"), FromUtf8(url), s.Input("in/b.html", "<p>b")});
    s.ToFolder("out");
  });
  EXPECT_EQ(one.outcome, JobOutcome::kDone);
  EXPECT_EQ(one.files.size(), 5u);
  EXPECT_EQ(server.Requests().size(), 3u);  // once in each run
}

TEST_F(ParallelJobTest, JoinedOutputWithHeaderAndFooter) {
  const JobRecord one = ExpectTheSameWithAnyWorkers([](Scene& s) {
    for (int i = 0; i < 12; ++i) {
      const std::string n = std::to_string(i);
      s.Add({s.Input("in/" + n + ".html", "<title>T" + n + "</title><h2>head " + n + "</h2><p>body " + n)});
    }
    s.ToFolder("out");
    s.Join(u"joined");
    s.model.InsHdCheck.checked = s.model.InsFtCheck.checked = true;
    s.model.HeadMemo.text = u"[$TITLE]";
    s.model.FootMemo.text = u"--";
  });
  EXPECT_EQ(one.outcome, JobOutcome::kDone);
  EXPECT_TRUE(one.files.at("out/joined.txt").starts_with("\xEF\xBB\xBF[T0]\r\n"));
}

// A heading writes a blank line above itself unless the output is still empty: a document
// converted ahead guesses that earlier documents gave lines, and is converted again when
// they gave none.
TEST_F(ParallelJobTest, JoinedOutputAfterDocumentsWithoutText) {
  const JobRecord one = ExpectTheSameWithAnyWorkers([](Scene& s) {
    s.Add({s.Input("in/1.html", "<title>no text</title>"), s.Input("in/2.html", "<!-- nothing -->"),
           s.Input("in/3.html", "<h1>First</h1><p>text"), s.Input("in/4.html", "<h2>Second</h2>")});
    s.ToFolder("out");
    s.Join(u"joined");
  });
  EXPECT_EQ(one.files.at("out/joined.txt"), "\xEF\xBB\xBF●First\r\n\r\ntext\r\n\r\n◎Second\r\n");
}

TEST_F(ParallelJobTest, TheClipboardGetsTheLastDocument) {
  const JobRecord one = ExpectTheSameWithAnyWorkers([](Scene& s) {
    for (const char* name : {"a", "b", "c", "d", "e"}) s.Add({s.Input(std::string("in/") + name + ".html", name)});
  });
  EXPECT_EQ(one.clipboard, u"e\r\n");
}

// The first output is written over the second input: the second document is read as it is
// after that write, as it would be read one document after the other.
TEST_F(ParallelJobTest, AnOutputWrittenOverALaterInput) {
  const JobRecord one = ExpectTheSameWithAnyWorkers([](Scene& s) {
    s.Add({s.Input("in/a.htm", "<p>first"), s.Input("in/a.html", "<p>second"), s.Input("in/b.html", "<p>third")});
    s.BesideInputs();
    s.model.FilExtEdit.text = u"html";
  });
  EXPECT_EQ(one.files.at("in/a.html"), "\xEF\xBB\xBF" "first\r\n");
}

TEST_F(ParallelJobTest, ARunawayRuleOnTheThirdDocument) {
  const JobRecord one = ExpectTheSameWithAnyWorkers([](Scene& s) {
    s.Add({s.Input("in/1.html", "one"), s.Input("in/2.html", "two"), s.Input("in/3.html", std::string(3000, 'a') + "b"),
           s.Input("in/4.html", "four")});
    s.ToFolder("out");
    s.model.RepCheckListBox.Add(u"/(a+)+$/\tx", true);
  });
  EXPECT_EQ(one.outcome, JobOutcome::kFailed);
  EXPECT_TRUE(one.files.contains("out/2.txt"));
  EXPECT_FALSE(one.files.contains("out/3.txt") || one.files.contains("out/4.txt"));
}

TEST_F(ParallelJobTest, StandardInputAmongFiles) {
  const JobRecord one = ExpectTheSameWithAnyWorkers([](Scene& s) {
    s.Add({s.Input("in/a.html", "<h1>a</h1>"), u"-", s.Input("in/b.html", "<h1>b</h1>")});
    s.platform.standardInput = "<h1>piped</h1>";
    s.ToFolder("out");
    s.Join(u"joined");
  });
  EXPECT_EQ(one.files.at("out/joined.txt"), "\xEF\xBB\xBF●a\r\n\r\n●piped\r\n\r\n●b\r\n");
}

// Esc held while document k is the current one: documents before it are written, none after
// it; k itself is written whole or not at all, depending on whether the job saw the key
// while it waited for k or after it wrote k.
TEST_F(ParallelJobTest, EscapeWritesNothingAfterTheCurrentDocument) {
  const int count = 40, current = 12;
  const SceneSetup setup = [&](Scene& s) {
    for (int i = 0; i < count; ++i) {
      const std::string n = std::to_string(100 + i);
      s.Add({s.Input("in/" + n + ".html", "<p>" + n)});
    }
    s.ToFolder("out");
  };
  auto escape = [&](JobPlatform& platform) { platform.escapeFromStatus = current + 1; };
  const JobRecord one = Run(1, setup, escape);
  for (int workers : {1, 2, 8}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    const JobRecord record = workers == 1 ? one : Run(workers, setup, escape);
    EXPECT_EQ(record.outcome, JobOutcome::kAborted);
    EXPECT_EQ(record.messages, std::vector<Text>{u"確認|変換を中断しました"});
    for (int i = 0; i < count; ++i) {
      const std::string output = "out/" + std::to_string(100 + i) + ".txt";
      if (i < current || (i == current && record.files.contains(output))) {
        EXPECT_EQ(record.files.at(output), one.files.at(output));
      } else if (i > current) {
        EXPECT_FALSE(record.files.contains(output)) << output;
      }
    }
  }
}

// The title of the first document names a single output only while the name is the window's
// own: a name typed by the user, or given with -O, wins over the title.
TEST_F(ParallelJobTest, ATypedOrGivenNameWinsOverTheTitle) {
  for (int workers : {1, 2}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    const JobRecord typed = Run(workers, [](Scene& s) {
      s.Add({s.Input("in/a.html", "<title>Title A</title>a"), s.Input("in/b.html", "<title>Title B</title>b")});
      s.ToFolder("out");
      s.model.Tit2NamCheck.checked = true;
      s.Join(u"typed");
    });
    EXPECT_EQ(typed.fileName, u"typed");
    EXPECT_TRUE(typed.files.contains("out/typed.txt"));
    EXPECT_FALSE(typed.files.contains("out/Title A.txt"));

    const JobRecord untyped = Run(workers, [](Scene& s) {
      s.Add({s.Input("in/a.html", "<title>Title A</title>a"), s.Input("in/b.html", "<title>Title B</title>b")});
      s.ToFolder("out");
      s.model.Tit2NamCheck.checked = s.model.JoinCheck.checked = true;
      s.model.JoinCheckClick();  // the preview: the name is the window's own
    });
    EXPECT_TRUE(untyped.files.contains("out/Title A.txt"));
  }

  // The same from the command line, with the settings of the main settings file.
  fs::create_directories(JobFolder());
  const Text a = FromUtf8((JobFolder() / "a.html").string()), b = FromUtf8((JobFolder() / "b.html").string());
  std::ofstream(ToUtf8(a), std::ios::binary) << "<title>Title A</title>a";
  std::ofstream(ToUtf8(b), std::ios::binary) << "<title>Title B</title>b";
  const Text mainSettings = FromUtf8(dir_.PathOf("config/main.INI"));
  JobPlatform platform;
  MainWindowModel saved(platform);
  saved.OpenMainStore(mainSettings);
  saved.LoadSettings(u"");
  saved.Tit2NamCheck.checked = saved.JoinCheck.checked = true;
  saved.SaveSettings(u"");
  for (const Text workers : {u"-j1", u"-j2"}) {
    MainWindowModel started(platform);
    ASSERT_TRUE(started.FormCreate({a, b, u"-Oout.txt", workers}, mainSettings));
    EXPECT_EQ(started.LastOutcome, JobOutcome::kDone);
    EXPECT_TRUE(fs::exists(JobFolder() / "out.txt"));
    EXPECT_FALSE(fs::exists(JobFolder() / "Title A.txt"));
    fs::remove(JobFolder() / "out.txt");
  }
}

// The number of workers: "Workers" of [General] in the main settings file, unless -j says
// otherwise; "-j" takes its number attached or as the next argument, which is then no input.
TEST_F(ParallelJobTest, WorkersComeFromTheMainSettingsOrTheCommandLine) {
  fs::create_directories(JobFolder());
  const Text page = FromUtf8((JobFolder() / "page.html").string());
  std::ofstream(ToUtf8(page), std::ios::binary) << "<p>text";
  const Text mainSettings = FromUtf8(dir_.MakeDir("config") + "/main.INI");
  std::ofstream(ToUtf8(mainSettings), std::ios::binary) << "[General]\r\nWorkers=3\r\n";
  const struct {
    StringList args;
    int workers;
    StringList items;
  } cases[] = {
      {{page}, 3, {page}},
      {{page, u"-j5"}, 5, {page}},
      {{u"-j", u"2", page}, 2, {page}},
      {{u"-j", page}, 0, {page}},
      {{page, u"-j"}, 0, {page}},
      {{page, u"-j999"}, kMostWorkers, {page}},
      {{page, u"-jx"}, 3, {page}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(JoinLines(c.args, u" ")));
    JobPlatform platform;
    MainWindowModel model(platform);
    model.FormCreate(c.args, mainSettings, MainWindowModel::UnattendedStart::kNever);
    EXPECT_EQ(model.Workers, c.workers);
    EXPECT_EQ(model.HtmFileList.items, c.items);
  }
}

// The job reads ahead only a few documents per worker, whatever the length of its list.
class CountingWindow : public JobWindow {
 public:
  explicit CountingWindow(StringList items) : items_(std::move(items)) {}
  mutable int mostAhead = 0;  // list entries read beyond the one being committed

  JobSettings ReadJobSettings() override {
    JobSettings settings;
    settings.workers = 2;
    return settings;
  }
  void SetBusy(bool) override {}
  int ItemCount() const override { return static_cast<int>(items_.size()); }
  Text Item(int index) const override {
    mostAhead = std::max(mostAhead, index - committing_);
    return items_[static_cast<size_t>(index)];
  }
  void ClearSelection() override {}
  void SetItemSelected(int index, bool selected) override {
    if (selected) committing_ = index;
  }
  void SetStatusText(const Text&) override {}
  bool FileNameEdited() const override { return false; }
  Text FileName() const override { return {}; }
  void SetFileName(const Text&) override {}
  void RemoveAddressItems() override {}
  void ClearItems() override {}
  void UpdateJobState(bool) override {}
  void EnablePages() override {}

 private:
  StringList items_;
  int committing_ = 0;
};

TEST(ParallelJob, ReadsOnlyAFewDocumentsAhead) {
  testing::TempDir dir("read-ahead");
  StringList items;
  for (int i = 0; i < 300; ++i) items.push_back(FromUtf8(dir.Write(std::to_string(i) + ".html", "<p>text")));
  CountingWindow window(items);
  FakePlatform platform;
  Converter cv;
  EXPECT_EQ(RunJob(window, platform, cv), JobOutcome::kDone);
  EXPECT_EQ(platform.clipboard, u"\r\ntext\r\n");
  EXPECT_GT(window.mostAhead, 0);
  EXPECT_LE(window.mostAhead, 4);  // two per worker
}

}  // namespace
}  // namespace quillet
