// The program's own text files: settings files and input-list files.
// Reading accepts what the program and its users write (UTF-8 or UTF-16 with a byte-order
// mark, plain UTF-8, or Shift_JIS from older files); writing always gives UTF-8 with a
// byte-order mark and CR LF after every line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "util/string_list.h"
#include "util/text.h"

namespace quillet {

// Settings files are a few kilobytes and list files rarely reach one megabyte. A file
// larger than this is not one of ours and is refused: every line costs a string of its
// own, so even 8 MiB of bare line breaks make 8 million lines of about 256 MB, and a file
// of gigabytes would exhaust memory.
constexpr std::uintmax_t kMaxTextFileBytes = 8u * 1024 * 1024;

// Decodes the bytes of a text file: a byte-order mark selects UTF-8, UTF-16LE or UTF-16BE
// (and is dropped); without one, bytes that are valid UTF-8 are read as UTF-8, anything
// else as Shift_JIS (code page 932). Never fails: invalid bytes become U+FFFD.
Text DecodeTextFile(std::string_view bytes);

// The lines of a text file (split at CR LF, LF or CR), or nothing when the file cannot be
// opened or read, is not a regular file, or is larger than kMaxTextFileBytes.
std::optional<StringList> ReadTextLines(TextView path);

// Writes `lines` as UTF-8 with a byte-order mark, every line (the last one included) ended
// by CR LF. The bytes go to a temporary file in the same folder, which replaces the target
// only once it is complete, so a failure leaves any earlier file intact. A symbolic link is
// written through (its target is replaced), and an existing file keeps its permissions.
// Returns false on failure, with the reason in `error` when one is given.
bool WriteTextLines(TextView path, const StringList& lines, std::error_code* error = nullptr);

// The same replacement for arbitrary bytes; returns the failure, or an empty error code.
std::error_code ReplaceFileContents(TextView path, std::string_view bytes);

}  // namespace quillet
