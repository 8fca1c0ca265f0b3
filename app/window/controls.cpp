/*
 * Edits the rows of the two list controls, changing the texts and their parallel flags in the same
 * call so that one index means the same row in both. Row indexes are not checked, so callers must
 * pass valid ones.
 */
#include "app/window/controls.h"

#include <algorithm>
#include <utility>

namespace quillet {

int ListControl::SelCount() const { return int(std::count(selected.begin(), selected.end(), true)); }

void ListControl::Add(Text item) {
  items.push_back(std::move(item));
  selected.push_back(false);
}

void ListControl::Insert(int index, Text item) {
  items.insert(items.begin() + index, std::move(item));
  selected.insert(selected.begin() + index, false);
  if (itemIndex >= index) ++itemIndex;
}

void ListControl::Delete(int index) {
  items.erase(items.begin() + index);
  selected.erase(selected.begin() + index);
  // Count() is already the new length here: deleting the focused last row of three moves the focus
  // from 2 to 1, and deleting the only row gives -1.
  if (itemIndex > index || itemIndex >= Count()) --itemIndex;  // the focus stays on its row
}

void ListControl::Clear() {
  items.clear();
  selected.clear();
  itemIndex = -1;
}

void ListControl::SetItems(StringList newItems) {
  items = std::move(newItems);
  selected.assign(items.size(), false);
  itemIndex = -1;
}

void ListControl::ClearSelection() { std::fill(selected.begin(), selected.end(), false); }

void CheckListControl::Add(Text item, bool tick) {
  items.push_back(std::move(item));
  checked.push_back(tick);
}

void CheckListControl::Delete(int index) {
  items.erase(items.begin() + index);
  checked.erase(checked.begin() + index);
  if (itemIndex >= Count()) itemIndex = Count() - 1;
}

void CheckListControl::Clear() {
  items.clear();
  checked.clear();
  itemIndex = -1;
}

void CheckListControl::Exchange(int a, int b) {
  std::swap(items[a], items[b]);
  // vector<bool> yields temporary proxies instead of real references, so its own static swap is
  // needed.
  std::vector<bool>::swap(checked[a], checked[b]);
}

}  // namespace quillet
