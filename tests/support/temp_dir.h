// A temporary folder for one test: created empty under the system's temporary folder with a
// name unique to the process and the moment, removed with everything in it at the end.
// Paths are plain UTF-8 strings; relative names are taken below the folder.
#pragma once

#include <string>
#include <string_view>

namespace quillet::testing {

class TempDir {
 public:
  // `label` becomes part of the folder's name, to tell the folders of different suites apart.
  explicit TempDir(std::string_view label = "test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder itself, without a trailing "/".
  const std::string& Path() const { return path_; }
  // The full path of `relative` below the folder.
  std::string PathOf(std::string_view relative) const;

  // Creates a folder (and its parents) below this one; returns its full path.
  std::string MakeDir(std::string_view relative) const;
  // Writes `bytes` to a file below the folder, creating the folders on its way and replacing
  // an existing file; returns its full path.
  std::string Write(std::string_view relative, std::string_view bytes) const;
  // The whole content of a file below the folder; throws when it cannot be read.
  std::string Read(std::string_view relative) const;
  bool Exists(std::string_view relative) const;

 private:
  std::string path_;
};

// The same operations for any path. ReadFile throws std::runtime_error on failure.
void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);

}  // namespace quillet::testing
