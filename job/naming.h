// Where converted text is written: base names from input items and document titles,
// serial numbers for names already taken, the per-document and single output paths, and
// the name preview the window shows while the input list changes.
//
// Paths use "/" as their only separator. The folder part of a path is the text up to and
// including its last "/", the file-name part the text after it, and the extension the text
// from the last "." when that dot lies in the file-name part.
#pragma once

#include "util/text.h"

namespace quillet {

// The window's settings for names made from titles.
struct TitleNameOptions {
  bool TitCvExChCheck = false;  // full-width look-alikes instead of removing unsafe characters
  bool TitCvSpcCheck = false;   // blanks and ideographic spaces become "_"
  Text TitLmtEdit = u"40";      // largest length in UTF-16 code units; 8 when not a number

  bool operator==(const TitleNameOptions&) const = default;
};

// Output destinations, as stored under `Destination`.
constexpr int kDestClipboard = 0;
constexpr int kDestSourceFolder = 1;
constexpr int kDestChosenFolder = 2;

// Whether a list item is a web address: it begins with "http://" or "https://", in any
// letter case. Everything else is a file path.
bool IsAddress(TextView item);

// Path rules.
Text FolderPart(TextView path);    // up to and including the last "/"; empty without one
Text FileNamePart(TextView path);  // after the last "/"
Text RemoveExtension(TextView path);
// Cuts the extension (if any) and appends `extension`, which carries its own dot.
Text ReplaceExtension(TextView path, TextView extension);

// Base name for an input item: an http/https address becomes one file name (host and
// folders joined by "-", dots turned into "_", query and extension dropped); anything else
// is a file path and comes back unchanged.
Text NameFromUrl(TextView item);

// A title made safe as a file name: the ten characters file names cannot hold on every
// system are removed or replaced, the ends trimmed, the length limited; "untitled" when
// nothing remains.
Text NameFromTitle(TextView title, const TitleNameOptions& options);

// `path` when no file of that name exists, else the first free "stem(n).ext" for n = 1, 2, ...
// An existing folder of the name does not count as a file.
Text UniqueName(TextView path);

// The output folder text of a job: `DstDirEdit`'s text for destination 2, else the folder
// of the first item; a trailing "/" is added to a text that is not empty.
Text OutputFolder(int destination, TextView dstDir, TextView sourceDir);

// The folder the output of `item` goes to when each document is written to a file of its
// own: the item's folder for destination 1, else `outputFolder` (with its trailing "/").
Text PerDocumentFolder(TextView item, int destination, TextView outputFolder);

// The output path of `item` whose converted document has the title `title`: beside the
// item for destination 1, in `outputFolder` (with its trailing "/") for destination 2, named
// after the title when `titleToName`, else after the item, with "." + `fileExt`; UniqueName
// of it when `addSerialNo`. An address must not use destination 1 (the window switches such
// lists to destination 2).
Text PerDocumentPath(TextView item, TextView title, int destination, TextView outputFolder, TextView fileExt,
                     bool titleToName, bool addSerialNo, const TitleNameOptions& titleOptions);

// The path of the one single or joined output: folder + name + "." + extension, the typed
// name taken as it is; UniqueName of it when `addSerialNo`.
Text SingleOutputPath(TextView outputFolder, TextView fileName, TextView fileExt, bool addSerialNo);

// The text the name edit shows for the list item `src`, and whether it is the red
// placeholder that stands for a title known only once the document is converted.
struct NamePreview {
  Text Name;
  bool IsPlaceholder = false;
};
NamePreview PreviewName(TextView src, bool titleToName, const TitleNameOptions& options);

// The extension edit holds no dots: every "." is removed.
Text RemoveDots(TextView text);

}  // namespace quillet
