// Path rules in one place: the separator is "/" and an absolute path starts with "/".
#pragma once

#include <string>
#include <string_view>

namespace quillet {

constexpr char16_t kPathSeparator = u'/';

bool IsAbsolutePath(std::u16string_view path);
// Folder part without a trailing separator ("" when the path has no separator; "/" stays "/").
std::u16string DirName(std::u16string_view path);
// The part after the last separator.
std::u16string BaseName(std::u16string_view path);
// Extension with its dot (".html"), or empty.
std::u16string Extension(std::u16string_view path);
// `dir` + separator (unless `dir` ends with one) + `name`.
std::u16string JoinPath(std::u16string_view dir, std::u16string_view name);

// Filesystem queries on UTF-16 paths (converted to UTF-8 for the system).
bool IsRegularFile(std::u16string_view path);  // follows symbolic links
bool IsDirectory(std::u16string_view path);
bool PathExists(std::u16string_view path);

}  // namespace quillet
