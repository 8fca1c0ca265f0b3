// Output lines as bytes on disk, or as the text put on the clipboard.
#pragma once

#include <cstddef>
#include <string>

#include "engine/converter.h"
#include "util/string_list.h"
#include "util/text.h"

namespace quillet {

// Writes the converter's OutLines to `path` in its OutputCodePage (932, 50220, 20932, 65001
// with EF BB BF, 1200 with FF FE; any other number as 932), every line ended by CR LF.
// The bytes go to a temporary file beside the target that replaces it only once complete,
// so a failure leaves an earlier file of that name as it was and no partial file behind.
// False when the file cannot be created or written; the folder is never created.
bool WriteOutput(const Converter& cv, TextView path);

// An output written in full, as WriteOutput writes it, into a temporary file in the folder
// it is meant for, before its name is known: a job's worker writes a document's output while
// the job still names the ones before it. The file is removed unless it is placed.
class PendingOutput {
 public:
  // Writes `lines` in `outputCodePage` into a new temporary file in `folder` (with its
  // trailing "/", or empty for the current folder) and makes the data reach the disk.
  static PendingOutput Write(const StringList& lines, int outputCodePage, TextView folder);

  PendingOutput() = default;
  PendingOutput(PendingOutput&& other) noexcept;
  PendingOutput& operator=(PendingOutput&& other) noexcept;
  ~PendingOutput();

  // Gives the file the name `path` in one step, replacing a file of that name. False when
  // the file could not be written, `path` does not lie in its folder, or the rename fails;
  // the temporary file is gone either way.
  bool Place(TextView path);

 private:
  void Discard();

  Text folder_;
  std::string temporary_;  // empty once placed or when it could not be written
};

// The lines as a reader of the file WriteOutput writes in `outputCodePage` sees them again:
// the characters the code page lacks as their stand-ins or "?".
StringList AsWritten(const StringList& lines, int outputCodePage);

// The lines joined with CR LF, with one CR LF after the last line.
Text ClipboardText(const StringList& lines);

namespace detail {

// The call that writes bytes to the open temporary file, with the contract of POSIX write().
// Tests swap it to simulate a full disk or an I/O error; SetWriteCall returns the previous
// one, and null restores the system's.
using WriteCall = long (*)(int fd, const void* data, std::size_t size);
WriteCall SetWriteCall(WriteCall call);

}  // namespace detail
}  // namespace quillet
