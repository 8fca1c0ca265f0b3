#include "load/loader_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

namespace quillet {
namespace {

// Files from this size on are mapped; below it the mapping's system calls cost more than the
// memory they save.
constexpr size_t kMappedFrom = size_t{1} << 20;
constexpr size_t kHugePage = size_t{2} << 20;

size_t RoundUpToHugePage(size_t size) { return (size + kHugePage - 1) & ~(kHugePage - 1); }

// Fresh memory of `size` bytes (a multiple of kHugePage) starting at a multiple of kHugePage,
// so that every part of it can be a huge page: one fault for each 2 MiB instead of each 4 KiB,
// where the first touch of fresh memory is dear. Null when there is no room.
char* MapAligned(size_t size) {
  void* mapping = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  char* const start = static_cast<char*>(mapping);
  char* const aligned = reinterpret_cast<char*>(RoundUpToHugePage(reinterpret_cast<uintptr_t>(start)));
  if (aligned != start) ::munmap(start, static_cast<size_t>(aligned - start));
  const size_t after = static_cast<size_t>(start + size + kHugePage - (aligned + size));
  if (after > 0) ::munmap(aligned + size, after);
  ::madvise(aligned, size, MADV_HUGEPAGE);
  return aligned;
}

[[noreturn]] void ThrowError(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

// Closes the descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads up to `room` bytes into `at`; 0 at the end of the file.
size_t ReadSome(int fd, char* at, size_t room, const std::string& native) {
  for (;;) {
    const ssize_t got = ::read(fd, at, room);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) ThrowError(errno, "Cannot read \"" + native + "\"");
  }
}

// The rest of the file after the `expected` bytes its size promised: the file may have
// grown since it was asked.
void ReadToEnd(int fd, std::string& bytes, const std::string& native) {
  char block[65536];
  for (size_t got; (got = ReadSome(fd, block, sizeof block, native)) > 0;) bytes.append(block, got);
}

}  // namespace

FileBytes::~FileBytes() { Unmap(); }

FileBytes::FileBytes(FileBytes&& other) noexcept { *this = std::move(other); }

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this != &other) {
    Unmap();
    small_ = std::move(other.small_);
    mapped_ = std::exchange(other.mapped_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    released_ = std::exchange(other.released_, 0);
  }
  return *this;
}

void FileBytes::Unmap() {
  if (mapped_) ::munmap(mapped_ + released_, capacity_ - released_);
  mapped_ = nullptr;
  size_ = capacity_ = released_ = 0;
}

FileBytes FileBytes::Read(const std::string& native) {
  struct stat status {};
  const bool known = ::stat(native.c_str(), &status) == 0;
  if (known && S_ISDIR(status.st_mode)) ThrowError(EISDIR, "Cannot read \"" + native + "\"");
  if (known && !S_ISREG(status.st_mode)) {
    ThrowError(EINVAL, "Cannot read \"" + native + "\", which is not a regular file");
  }
  const Descriptor fd(::open(native.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) ThrowError(errno, "Cannot open \"" + native + "\"");
  struct stat opened {};
  const size_t expected = ::fstat(fd.get(), &opened) == 0 ? static_cast<size_t>(opened.st_size) : 0;

  FileBytes bytes;
  if (expected < kMappedFrom) {
    // One read into a buffer of the size the file had, then block by block should it have grown.
    bytes.small_.resize(expected);
    size_t read = 0;
    for (size_t got; read < expected && (got = ReadSome(fd.get(), bytes.small_.data() + read, expected - read, native)) > 0;)
      read += got;
    bytes.small_.resize(read);
    if (read == expected) ReadToEnd(fd.get(), bytes.small_, native);
    return bytes;
  }
  // Room for one more byte than expected, so that a file that has not grown ends in it.
  bytes.capacity_ = RoundUpToHugePage(expected + 1);
  bytes.mapped_ = MapAligned(bytes.capacity_);
  if (!bytes.mapped_) ThrowError(errno, "Cannot read \"" + native + "\"");
  for (;;) {
    const size_t got = ReadSome(fd.get(), bytes.mapped_ + bytes.size_, bytes.capacity_ - bytes.size_, native);
    if (got == 0) break;
    bytes.size_ += got;
    if (bytes.size_ < bytes.capacity_) continue;
    void* grown = ::mremap(bytes.mapped_, bytes.capacity_, bytes.capacity_ * 2, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED) ThrowError(errno, "Cannot read \"" + native + "\"");
    bytes.mapped_ = static_cast<char*>(grown);
    bytes.capacity_ *= 2;
  }
  return bytes;
}

void AdviseHugePages(void* buffer, size_t size) {
  const auto start = RoundUpToHugePage(reinterpret_cast<uintptr_t>(buffer));
  const auto end = (reinterpret_cast<uintptr_t>(buffer) + size) & ~uintptr_t{kHugePage - 1};
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

void FileBytes::ReleaseBefore(size_t offset) {
  if (!mapped_) return;
  const size_t end = std::min(offset, size_) & ~(kHugePage - 1);
  if (end <= released_) return;
  ::munmap(mapped_ + released_, end - released_);
  released_ = end;
}

}  // namespace quillet
