// Display-free controls: plain values holding what the window logic reads and writes.
// The Qt window mirrors them into widgets and forwards user events to the model's handlers.
#pragma once

#include <vector>

#include "util/string_list.h"
#include "util/text.h"

namespace quillet {

enum class Color {
  kWindow,             // the system colour of window backgrounds
  kWindowText,         // the system colour of window text
  kWarningBackground,  // pink (255, 192, 203): an edit box whose value does not fit
  kRed,                // (255, 0, 0): warnings in text
};

struct Control {
  bool enabled = true;
  bool visible = true;
};

struct EditControl : Control {
  Text text;             // exactly as typed, escaped forms included
  Color fontColor = Color::kWindowText;
  Color background = Color::kWindow;
};

struct MemoControl : Control {
  Text text;             // lines separated by CR LF
};

struct CheckControl : Control {
  bool checked = false;
  Color labelColor = Color::kWindowText;
};

struct RadioControl : Control {
  bool checked = false;
  int tag = 0;
};

struct UpDownControl : Control {
  int min = 0, max = 100;
  int position = 0;
  // Sets the position kept within the range, as the control does.
  void SetPosition(int value) { position = value < min ? min : value > max ? max : value; }
};

struct ComboControl : Control {
  StringList items;
  int itemIndex = -1;    // -1: nothing chosen
};

struct ButtonControl : Control {
  Text caption;
};

struct ActionControl : Control {};

// A list box with multiple selection and a focused row.
struct ListControl : Control {
  StringList items;
  std::vector<bool> selected;  // same length as items
  int itemIndex = -1;          // the focused row, -1 for none

  int Count() const { return int(items.size()); }
  int SelCount() const;
  void Add(Text item);
  void Insert(int index, Text item);
  void Delete(int index);
  void Clear();
  void SetItems(StringList newItems);  // replaces all rows; nothing selected or focused
  void ClearSelection();
};

// A check list box: rows of text with a tick each, one selected row.
struct CheckListControl : Control {
  StringList items;
  std::vector<bool> checked;   // same length as items
  int itemIndex = -1;          // the selected row, -1 for none

  int Count() const { return int(items.size()); }
  void Add(Text item, bool tick);
  void Delete(int index);
  void Clear();
  void Exchange(int a, int b);
};

}  // namespace quillet
