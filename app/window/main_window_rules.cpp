// The editor of the replacement rules: rows "search<TAB>replacement" of RepCheckListBox,
// ticked when the rule is enabled, edited through FromStrEdit and ToStrEdit.
#include "app/window/main_window_model.h"

namespace quillet {
namespace {

// A search text between slashes is a regular expression; one that does not compile can
// never be applied, so the editor refuses it.
bool IsInvalidRegexRule(TextView search) { return IsRegexRule(search) && !IsValidRegex(StripEnds(search)); }

bool HasSelection(const CheckListControl& list) { return list.itemIndex >= 0 && list.itemIndex < list.Count(); }

}  // namespace

void MainWindowModel::AddRepActionExecute() {
  if (IsInvalidRegexRule(FromStrEdit.text)) return;
  RepCheckListBox.Add(FromStrEdit.text + u"\t" + ToStrEdit.text, true);
}

void MainWindowModel::ChgRepActionExecute() {
  if (!HasSelection(RepCheckListBox) || IsInvalidRegexRule(FromStrEdit.text)) return;
  RepCheckListBox.items[size_t(RepCheckListBox.itemIndex)] = FromStrEdit.text + u"\t" + ToStrEdit.text;
}

// The row that moves up into the deleted one's place is selected, or the new last row.
void MainWindowModel::DelRepActionExecute() {
  if (!HasSelection(RepCheckListBox)) return;
  const int row = RepCheckListBox.itemIndex;
  RepCheckListBox.Delete(row);
  RepCheckListBox.itemIndex = row < RepCheckListBox.Count() ? row : RepCheckListBox.Count() - 1;
}

void MainWindowModel::UpRepActionExecute() {
  const int row = RepCheckListBox.itemIndex;
  if (!HasSelection(RepCheckListBox) || row == 0) return;
  RepCheckListBox.Exchange(row, row - 1);
  RepCheckListBox.itemIndex = row - 1;
}

void MainWindowModel::DownRepActionExecute() {
  const int row = RepCheckListBox.itemIndex;
  if (!HasSelection(RepCheckListBox) || row == RepCheckListBox.Count() - 1) return;
  RepCheckListBox.Exchange(row, row + 1);
  RepCheckListBox.itemIndex = row + 1;
}

void MainWindowModel::RepCheckListBoxClick() {
  if (!HasSelection(RepCheckListBox)) return;
  const Text& row = RepCheckListBox.items[size_t(RepCheckListBox.itemIndex)];
  FromStrEdit.text = TextBefore(row, u"\t");
  ToStrEdit.text = TextAfter(row, u"\t");
}

void MainWindowModel::RepActionsUpdate() {
  const bool invalid = IsInvalidRegexRule(FromStrEdit.text);
  const bool selected = HasSelection(RepCheckListBox);
  const int row = RepCheckListBox.itemIndex;
  FromStrEdit.fontColor = invalid ? Color::kRed : Color::kWindowText;
  AddRepAction.enabled = !invalid;
  ChgRepAction.enabled = selected && !invalid;
  DelRepAction.enabled = selected;
  UpRepAction.enabled = selected && row > 0;
  DownRepAction.enabled = selected && row < RepCheckListBox.Count() - 1;
}

}  // namespace quillet
