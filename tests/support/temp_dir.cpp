/*
 * Gives a test its own folder and the file operations inside it. The constructor makes the folder
 * and keeps its path; the members that take a relative name turn it into a full path with PathOf
 * and work on that, partly through the free WriteFile and ReadFile. Failures in set-up and file
 * access throw, while the destructor and Exists swallow them.
 */
#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace quillet::testing {
namespace {

namespace fs = std::filesystem;

// Tests take rights away from folders to make writes fail; the owner gets them back before
// the removal, or the folder would be left behind. Symbolic links are not followed.
void RestoreOwnerRights(const fs::path& dir) {
  std::error_code error;
  // The folder's own rights come first: without read and search rights it could not be listed.
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, error);
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    // is_directory follows links, so the second test keeps a linked folder elsewhere untouched.
    if (it->is_directory(error) && !it->is_symlink(error)) RestoreOwnerRights(it->path());
  }
}

}  // namespace

TempDir::TempDir(std::string_view label) {
  std::string pattern = (fs::temp_directory_path() / "quillet-").string();
  pattern.append(label);
  pattern += "-" + std::to_string(::getpid()) + "-XXXXXX";
  // mkdtemp replaces the six X in place, so it needs a writable, NUL-terminated copy; `pattern`
  // stays intact for the message.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) throw std::runtime_error("cannot create a folder like " + pattern);
  path_ = name.data();
}

TempDir::~TempDir() {
  RestoreOwnerRights(path_);
  std::error_code error;
  fs::remove_all(path_, error);
}

std::string TempDir::PathOf(std::string_view relative) const {
  return relative.empty() ? path_ : path_ + "/" + std::string(relative);
}

std::string TempDir::MakeDir(std::string_view relative) const {
  const std::string dir = PathOf(relative);
  fs::create_directories(dir);
  return dir;
}

std::string TempDir::Write(std::string_view relative, std::string_view bytes) const {
  const std::string file = PathOf(relative);
  fs::create_directories(fs::path(file).parent_path());
  WriteFile(file, bytes);
  return file;
}

std::string TempDir::Read(std::string_view relative) const { return ReadFile(PathOf(relative)); }

bool TempDir::Exists(std::string_view relative) const {
  // symlink_status looks at the link itself, so a dangling link counts as existing.
  std::error_code error;
  return fs::exists(fs::symlink_status(PathOf(relative), error));
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // Buffered bytes may reach the file only at close, so the check comes after it.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  return bytes;
}

}  // namespace quillet::testing
