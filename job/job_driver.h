// The conversion job: loads, converts, names and writes every item of the input list, then
// carries out the after-conversion actions. One synchronous run; every failure it detects
// becomes one message box, and every path out of it passes through the clean-up.
#pragma once

#include <vector>

#include "engine/converter.h"
#include "job/naming.h"
#include "job/platform.h"
#include "job/rule_rows.h"

namespace quillet {

// The input item that stands for the document on standard input. It is no file: nothing is
// read from or deleted under this name.
inline constexpr TextView kStandardInputItem = u"-";

// Where and under which names a job writes its outputs.
struct JobNaming {
  int Destination = 0;      // 0 clipboard, 1 folder of the input, 2 chosen folder
  Text OutputFolder;        // with its trailing "/", or empty
  Text FileExt;             // without the dot; may be empty
  bool TitleToName = false;
  bool AddSerialNo = false;
  TitleNameOptions Title;

  bool operator==(const JobNaming&) const = default;
};

// What a job reads from the window's controls when it starts.
struct JobSettings {
  ConvertSettings convert;                      // settings, templates, code page, AppDir
  std::vector<RuleRow> ruleRows;                // replacement rule rows and their ticks
  JobNaming naming;
  bool join = false;
  Text endSound;
  bool openApp = false;
  Text appName;
  bool kill = false, sureKill = false, useTrash = true;
  // Threads that read and convert documents ahead of the job; 0: as many as the machine has
  // cores. Never more than the documents; with 1 every document is read and converted on the
  // job's own thread.
  int workers = 0;

  bool operator==(const JobSettings&) const = default;
};

// The window side of a job.
class JobWindow {
 public:
  virtual ~JobWindow() = default;
  virtual JobSettings ReadJobSettings() = 0;
  virtual void SetBusy(bool busy) = 0;          // also refreshes the actions and the tabs at once
  virtual int ItemCount() const = 0;
  virtual Text Item(int index) const = 0;
  virtual void ClearSelection() = 0;
  virtual void SetItemSelected(int index, bool selected) = 0;  // repainted at once
  virtual void SetStatusText(const Text& text) = 0;
  virtual bool FileNameEdited() const = 0;
  virtual Text FileName() const = 0;
  virtual void SetFileName(const Text& name) = 0;
  virtual void RemoveAddressItems() = 0;
  virtual void ClearItems() = 0;
  virtual void UpdateJobState(bool deriveName) = 0;
  virtual void EnablePages() = 0;
};

// Whether a job writes one output for the whole list: it has one entry, or joins them.
inline bool WritesOneOutput(int items, bool join) { return items < 2 || join; }

// How a job ended.
enum class JobOutcome { kDone, kFailed, kAborted };

// Runs one job. `cv` is the window's converter; its OutLines hold the last output afterwards.
JobOutcome RunJob(JobWindow& window, Platform& platform, Converter& cv);

}  // namespace quillet
