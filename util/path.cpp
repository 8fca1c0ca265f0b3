#include "util/path.h"

#include <filesystem>
#include <system_error>

#include "util/utf.h"

namespace quillet {

namespace {

std::filesystem::path SystemPath(std::u16string_view path) {
  // The system takes bytes; UTF-8 is the form every name on this platform is written in.
  return std::filesystem::path(ToUtf8(path));
}

// The system reads a name only up to its first NUL, so a name holding one would be taken for
// a different, shorter name: such names are answered as not existing.
bool IsQueryable(std::u16string_view path) {
  return !path.empty() && path.find(u'\0') == std::u16string_view::npos;
}

size_t LastSeparator(std::u16string_view path) { return path.rfind(kPathSeparator); }

}  // namespace

bool IsAbsolutePath(std::u16string_view path) { return !path.empty() && path.front() == kPathSeparator; }

std::u16string DirName(std::u16string_view path) {
  size_t at = LastSeparator(path);
  if (at == std::u16string_view::npos) return {};
  std::u16string_view dir = path.substr(0, at);
  while (!dir.empty() && dir.back() == kPathSeparator) dir.remove_suffix(1);
  // The root keeps its separator: it is the only folder whose name is the separator itself.
  if (dir.empty()) return std::u16string(1, kPathSeparator);
  return std::u16string(dir);
}

std::u16string BaseName(std::u16string_view path) {
  size_t at = LastSeparator(path);
  return std::u16string(at == std::u16string_view::npos ? path : path.substr(at + 1));
}

std::u16string Extension(std::u16string_view path) {
  size_t dot = path.rfind(u'.');
  size_t separator = LastSeparator(path);
  if (dot == std::u16string_view::npos) return {};
  if (separator != std::u16string_view::npos && dot < separator) return {};
  return std::u16string(path.substr(dot));
}

std::u16string JoinPath(std::u16string_view dir, std::u16string_view name) {
  std::u16string result(dir);
  if (!result.empty() && result.back() != kPathSeparator) result.push_back(kPathSeparator);
  result.append(name);
  return result;
}

bool IsRegularFile(std::u16string_view path) {
  std::error_code error;
  return IsQueryable(path) && std::filesystem::is_regular_file(SystemPath(path), error);
}

bool IsDirectory(std::u16string_view path) {
  std::error_code error;
  return IsQueryable(path) && std::filesystem::is_directory(SystemPath(path), error);
}

bool PathExists(std::u16string_view path) {
  std::error_code error;
  return IsQueryable(path) && std::filesystem::exists(SystemPath(path), error);
}

}  // namespace quillet
