// The rules of the input list that need no window: finding files in folders, the order of
// entries, the normalisation of typed and pasted entries, and moving a selection by dragging.
#pragma once

#include <functional>

#include "app/window/controls.h"
#include "util/string_list.h"
#include "util/text.h"

namespace quillet {

// The mask of HTML documents: takes .htm, .html, .shtml and the like.
constexpr TextView kHtmlMask = u"*.*htm*";

// True when `name` matches `mask`, letter case ignored: "*" stands for any run of characters,
// "?" for any one; every other character stands for itself. An empty mask matches every name.
bool MatchesMask(TextView name, TextView mask);

// Appends folder + "/" + name for every file of `folder` whose name matches `mask`. When
// `recursive`, the subfolders are searched first (recursively), so their files come before
// the folder's own. Entries are visited in order of their names, for a result that does not
// depend on the file system. Skipped: hidden entries (names starting with "."), anything that
// is not a regular file (devices and pipes would stall a conversion), and names that are not
// valid UTF-8 (they could not be opened again by the text they would become). Symbolic links
// to folders are not followed, so a link loop cannot make the search endless. A folder that
// is empty, missing or unreadable adds nothing; no duplicate check is made. `eachFolder`,
// when given, is called after each folder is read (a long search keeps the window painted).
void FindFiles(TextView folder, TextView mask, StringList& target, bool recursive,
               const std::function<void()>& eachFolder = {});

// The sort order of the list: < 0, 0 or > 0 as `a` sorts before, with or after `b`.
// Natural: runs of decimal digits compare by their value and letter case is ignored, so
// "file2" < "file10". Otherwise the letters a to z compare as A to Z and every other
// character by its code, so "file10" < "file2".
int CompareEntries(TextView a, TextView b, bool natural);
void SortEntries(StringList& entries, bool natural);

// A typed, pasted or command-line entry as it goes into the list: one pair of enclosing
// double quotes removed, and a file address ("file:///home/a%20b.html", "file:/home/x.html")
// turned into its path with every "%20" as a blank.
Text NormaliseItem(TextView text);

// Whether `entries` holds `text`, letter case ignored.
bool ContainsNoCase(const StringList& entries, TextView text);

// Drops the selected entries of `list` onto the entry at `target`, as a drag inside the list
// does: dragged down they land right after the target, dragged up right before it, and a
// selection on both sides of the target lands right after it. The moved entries keep their
// order and end up not selected; the focus goes to the target's former index. Nothing
// happens when the target is not an entry, or when no entry or every entry is selected.
void MoveSelectedTo(ListControl& list, int target);

}  // namespace quillet
