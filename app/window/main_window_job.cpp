// The window side of a conversion job.
#include <utility>

#include "app/settings/app_paths.h"
#include "app/window/main_window_model.h"
#include "job/naming.h"
#include "load/loader.h"

namespace quillet {

// Gives the job driver its view of the window: through the JobWindow interface it reads settings
// and list entries, and writes back busy state, status, names and selection. The adapter holds
// only a reference to the model, so its writes land in the live controls, while ReadJobSettings
// returns the settings by value. ConvertActionExecute runs a job through it and keeps the result
// in LastOutcome. CurrentPreviewRequest takes its settings from the same method, so preview and
// job read the controls alike.
class MainWindowModel::JobAdapter : public JobWindow {
 public:
  explicit JobAdapter(MainWindowModel& model) : m_(model) {}

  JobSettings ReadJobSettings() override {
    JobSettings s;
    m_.FillConverterSettings(s.convert);
    EnsureAppDir();  // downloads go through a temporary file there
    s.convert.AppDir = AppDir();
    // Comes after AppDir, which the name is built from, and after FillConverterSettings, so that
    // it replaces whatever name that call left.
    if (m_.BesideOthers) s.convert.DownloadFile = ProcessDownloadFile(s.convert.AppDir);
    // Unticked rows are copied too, with their state beside them.
    for (int i = 0; i < m_.RepCheckListBox.Count(); ++i)
      s.ruleRows.push_back({m_.RepCheckListBox.items[size_t(i)], bool(m_.RepCheckListBox.checked[size_t(i)])});
    s.naming.Destination = m_.Destination;
    s.naming.OutputFolder = OutputFolder(m_.Destination, m_.DstDirEdit.text, m_.SourceDir);
    s.naming.FileExt = m_.FilExtEdit.text;
    s.naming.TitleToName = m_.Tit2NamCheck.checked;
    s.naming.AddSerialNo = m_.AddNoCheck.checked;
    s.naming.Title = m_.TitleOptions();
    s.join = m_.JoinCheck.checked;
    s.endSound = m_.EndSoundEdit.text;
    s.openApp = m_.OpenAppCheck.checked;
    s.appName = m_.AppNameEdit.text;
    s.kill = m_.KillCheck.checked;
    s.sureKill = m_.SureKillCheck.checked;
    s.useTrash = m_.UseTrashCheck.checked;
    s.workers = m_.Workers;
    return s;
  }

  void SetBusy(bool busy) override {
    // Busy is set first, because ConvertActionUpdate reads it to switch the start actions and the
    // pages.
    m_.Busy = busy;
    m_.ConvertActionUpdate();
  }
  int ItemCount() const override { return m_.HtmFileList.Count(); }
  Text Item(int index) const override { return m_.HtmFileList.items[size_t(index)]; }
  void ClearSelection() override { m_.HtmFileList.ClearSelection(); }
  void SetItemSelected(int index, bool selected) override { m_.HtmFileList.selected[size_t(index)] = selected; }
  void SetStatusText(const Text& text) override {
    m_.StatusBar1.text = text;
    m_.platform.ShowStatus(text);
  }
  bool FileNameEdited() const override { return m_.FileNameEdited; }
  Text FileName() const override { return m_.FilNamEdit.text; }
  void SetFileName(const Text& name) override {
    m_.FilNamEdit.text = name;
    m_.FilNamEdit.fontColor = Color::kWindowText;
  }
  // Standard input goes the way of the addresses: it is no file, and a file that happens
  // to be named "-" must not be deleted in its place.
  void RemoveAddressItems() override {
    // Goes from the end, so that a deletion shifts only rows already checked: with rows 0 to 3,
    // deleting row 2 moves down row 3, which was seen before.
    for (int i = m_.HtmFileList.Count() - 1; i >= 0; --i) {
      const Text& item = m_.HtmFileList.items[size_t(i)];
      if (IsAddress(item) || item == kStandardInputItem) m_.HtmFileList.Delete(i);
    }
  }
  void ClearItems() override { m_.HtmFileList.Clear(); }
  void UpdateJobState(bool deriveName) override { m_.UpdateJobState(deriveName); }
  void EnablePages() override { m_.PageControl1.enabled = true; }

 private:
  MainWindowModel& m_;
};

std::optional<PreviewRequest> MainWindowModel::CurrentPreviewRequest() {
  const int count = HtmFileList.Count();
  if (count == 0) return std::nullopt;
  PreviewRequest request;
  request.settings = JobAdapter(*this).ReadJobSettings();
  // Without a valid focused row the first entry stands in: an itemIndex of -1 gives 0.
  request.index = HtmFileList.itemIndex >= 0 && HtmFileList.itemIndex < count ? HtmFileList.itemIndex : 0;
  request.item = HtmFileList.items[size_t(request.index)];
  request.count = count;
  request.fileName = FilNamEdit.text;
  request.fileNameEdited = FileNameEdited;
  return request;
}

void MainWindowModel::ConvertActionExecute() {
  JobAdapter adapter(*this);
  LastOutcome = RunJob(adapter, platform, Conv);
}

}  // namespace quillet
