// The bytes of a document file, read whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillet {

// A large file's bytes lie in a mapping of their own, in huge pages where the system offers
// them, which gives its memory back to the system as the decoding moves past it: the bytes
// and the decoded text of a large document are then not held whole at the same time.
// Smaller files are read into an ordinary string.
class FileBytes {
 public:
  FileBytes() = default;
  ~FileBytes();
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&& other) noexcept;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  // The whole file. Only regular files are read: a directory, device or pipe given as a
  // document throws std::system_error (a pipe or device could also block or never end), and
  // so does a file that cannot be opened or read.
  static FileBytes Read(const std::string& native);

  std::string_view View() const { return mapped_ ? std::string_view(mapped_, size_) : std::string_view(small_); }

  // Gives back the memory of the bytes before `offset`, in whole pages; they must not be
  // read afterwards. Does nothing for a small file.
  void ReleaseBefore(size_t offset);

 private:
  void Unmap();

  std::string small_;
  char* mapped_ = nullptr;
  size_t size_ = 0;      // bytes read
  size_t capacity_ = 0;  // bytes mapped from mapped_
  size_t released_ = 0;  // bytes from mapped_ already given back
};

// Asks for huge pages over the whole 2 MiB stretches of a large buffer not yet touched, so
// that its first touch costs a fault every 2 MiB instead of every 4 KiB.
void AdviseHugePages(void* buffer, size_t size);

}  // namespace quillet
