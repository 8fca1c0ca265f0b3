// The input list of the main window: adding, removing, ordering, copying, saving and loading
// its entries, and the drops of files, folders and links from other programs.
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "app/window/input_list.h"
#include "app/window/main_window_model.h"
#include "app/settings/text_file.h"
#include "util/path.h"
#include "util/utf.h"

namespace quillet {
namespace {

constexpr TextView kErrorCaption = u"Quillet";
constexpr TextView kSaveFailed = u"保存に失敗しました。";
constexpr TextView kFetchingDrop = u"ドロップ項目を取得中...";

// Drop kinds set by the drop target: files from the file manager, a link from a browser.
constexpr int kDropOfFiles = 1;
constexpr int kDropOfLink = 4;

// The entries of a list with letter case ignored, so that adding many entries stays linear.
class EntryIndex {
 public:
  explicit EntryIndex(const StringList& entries) {
    for (const Text& entry : entries) Insert(entry);
  }
  // True when `text` was not known yet; from now on it is.
  bool Insert(TextView text) { return keys_.insert(UpperCase(text)).second; }

 private:
  std::unordered_set<Text> keys_;
};

// The hourglass for the life of a scope, also when the scope is left by an exception.
class BusyCursor {
 public:
  explicit BusyCursor(Platform& platform) : platform_(platform) { platform_.SetBusyCursor(true); }
  ~BusyCursor() { platform_.SetBusyCursor(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  Platform& platform_;
};

// Appends a typed or pasted entry in its normalised form unless the list holds it already.
void AddNormalised(ListControl& list, EntryIndex& known, TextView text) {
  Text item = NormaliseItem(text);
  // A pair of quotes around nothing leaves no entry worth keeping.
  if (!item.empty() && known.Insert(item)) list.Add(std::move(item));
}

// Deletes the selected entries; the focus stays on its entry when entries above it go.
void DeleteSelected(ListControl& list) {
  for (int i = 0; i < list.Count();) {
    if (!list.selected[size_t(i)]) {
      ++i;
      continue;
    }
    list.Delete(i);
  }
}

// Exchanges the focused entry with its neighbour `step` rows away; it alone is then selected.
void MoveFocused(ListControl& list, int step) {
  const int from = list.itemIndex, to = from + step;
  if (list.Count() < 2 || from < 0 || from >= list.Count() || to < 0 || to >= list.Count()) return;
  std::swap(list.items[size_t(from)], list.items[size_t(to)]);
  list.itemIndex = to;
  list.ClearSelection();
  list.selected[size_t(to)] = true;
}

// Focuses and selects the first entry equal to `text`, letter case ignored.
void FocusEntry(ListControl& list, TextView text) {
  for (int i = 0; i < list.Count(); ++i) {
    if (!EqualsNoCase(list.items[size_t(i)], text)) continue;
    list.itemIndex = i;
    list.ClearSelection();
    list.selected[size_t(i)] = true;
    return;
  }
}

// Why a list file gave no lines, for the error report.
std::error_code ReadFailure(TextView path) {
  if (!PathExists(path)) return std::make_error_code(std::errc::no_such_file_or_directory);
  if (IsDirectory(path)) return std::make_error_code(std::errc::is_a_directory);
  if (!IsRegularFile(path)) return std::make_error_code(std::errc::invalid_argument);
  if (::access(ToUtf8(path).c_str(), R_OK) != 0) return std::make_error_code(std::errc::permission_denied);
  std::error_code sizeError;
  if (std::filesystem::file_size(ToUtf8(path), sizeError) > kMaxTextFileBytes && !sizeError)
    return std::make_error_code(std::errc::file_too_large);
  return std::make_error_code(std::errc::io_error);
}

// The file manager marks a dropped folder by a trailing separator. A browser link may end
// with "/" too, so only a drop of files can carry folders.
bool IsDroppedFolder(TextView entry, int dropKind) {
  return dropKind == kDropOfFiles && EndsWith(entry, u"/");
}

}  // namespace

void MainWindowModel::AddItem(Text text) {
  if (text.empty()) return;
  EntryIndex known(HtmFileList.items);
  AddNormalised(HtmFileList, known, text);
  UpdateJobState(true);
}

void MainWindowModel::InputBtnClick(const Text& typed) {
  if (typed.empty()) UpdateJobState(true);
  else AddItem(typed);
}

void MainWindowModel::PasteBtnClick() {
  Text pasted;
  if (!platform.ClipboardText(pasted)) return;
  EntryIndex known(HtmFileList.items);
  for (const Text& line : SplitLines(pasted)) {
    // Lines of nothing but blanks come from the text around the entries, not from an entry.
    if (!TrimControls(line).empty()) AddNormalised(HtmFileList, known, line);
  }
  UpdateJobState(true);
}

void MainWindowModel::DelBtnClick() {
  if (HtmFileList.Count() > 0) DeleteSelected(HtmFileList);
  UpdateJobState(true);
}

void MainWindowModel::ClrBtnClick() {
  HtmFileList.Clear();
  FilNamEdit.text.clear();
  UpdateJobState(true);
}

void MainWindowModel::SortBtnClick() {
  ListControl& list = HtmFileList;
  if (list.Count() < 2) return;
  BusyCursor busy(platform);
  const bool hadFocus = list.itemIndex >= 0 && list.itemIndex < list.Count();
  const Text focused = hadFocus ? list.items[size_t(list.itemIndex)] : Text();
  StringList sorted = list.items;
  SortEntries(sorted, NaturalOrder);
  list.SetItems(std::move(sorted));
  if (hadFocus) FocusEntry(list, focused);
}

void MainWindowModel::UpItemBtnClick() { MoveFocused(HtmFileList, -1); }
void MainWindowModel::DowItemBtnClick() { MoveFocused(HtmFileList, 1); }

void MainWindowModel::HtmFileListKeyDown(const Text& keyName) {
  if (keyName == u"DEL") DelBtnClick();
  else if (keyName == u"Ctrl+V") PasteBtnClick();
}

void MainWindowModel::CopyListActionExecute() {
  Text copied;
  for (int i = 0; i < HtmFileList.Count(); ++i) {
    if (HtmFileList.selected[size_t(i)]) copied += HtmFileList.items[size_t(i)] + u"\r\n";
  }
  // Without a selection the clipboard keeps what the user put there.
  if (copied.empty()) return;
  platform.SetClipboardText(copied);
  HtmFileList.ClearSelection();
}

void MainWindowModel::SelectAllActionExecute() { HtmFileList.selected.assign(HtmFileList.items.size(), true); }

void MainWindowModel::AddFiles(const StringList& chosen) {
  if (!chosen.empty()) {
    LastDir = DirName(chosen.front());
    const bool wasEmpty = HtmFileList.Count() == 0;
    StringList entries = HtmFileList.items;
    EntryIndex known(entries);
    for (const Text& file : chosen) {
      if (!file.empty() && known.Insert(file)) entries.push_back(file);
    }
    if (wasEmpty) SortEntries(entries, NaturalOrder);
    HtmFileList.SetItems(std::move(entries));
  }
  UpdateJobState(true);
}

bool MainWindowModel::SaveList(const Text& path) {
  if (WriteTextLines(path, HtmFileList.items)) {
    LastTxtDir = DirName(path);
    return true;
  }
  platform.ShowMessage(kErrorCaption, kSaveFailed, MessageIcon::kError, MessageButtons::kOk);
  return false;
}

void MainWindowModel::LoadList(const Text& path) {
  // Read before the list is emptied, so that a file that cannot be read leaves it as it was.
  std::optional<StringList> lines = ReadTextLines(path);
  if (!lines) throw std::system_error(ReadFailure(path), ToUtf8(path));
  HtmFileList.Clear();
  for (const Text& line : *lines) {
    Text entry = TrimControls(line);
    if (!entry.empty()) HtmFileList.Add(std::move(entry));
  }
  LastTxtDir = DirName(path);
  UpdateJobState(true);
}

void MainWindowModel::DropItems(const StringList& dropped, int dropKind) {
  if (Busy || (dropKind != kDropOfFiles && dropKind != kDropOfLink) || dropped.empty()) return;
  // The start buttons stay disabled while a large folder is searched.
  CanConvert = false;
  ConvertActionUpdate();
  const bool wasEmpty = HtmFileList.Count() == 0;
  BusyCursor busy(platform);
  StatusBar1.text = kFetchingDrop;
  platform.ShowStatus(kFetchingDrop);

  StringList entries = HtmFileList.items;
  EntryIndex known(entries);
  for (const Text& item : dropped) {
    if (IsDroppedFolder(item, dropKind)) {
      // Found files are not checked against each other, but later dropped files are.
      const size_t before = entries.size();
      FindFiles(item, kHtmlMask, entries, DropSubCheck.checked, [this] { platform.KeepPainted(); });
      for (size_t i = before; i < entries.size(); ++i) known.Insert(entries[i]);
    } else if (!item.empty() && known.Insert(item)) {
      entries.push_back(item);
    }
  }
  if (wasEmpty) SortEntries(entries, NaturalOrder);
  HtmFileList.SetItems(std::move(entries));
  UpdateJobState(true);
}

}  // namespace quillet
