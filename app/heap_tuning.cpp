#include "app/heap_tuning.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "util/utf.h"

namespace quillet {
namespace {

// Blocks up to this size come from the heap rather than from a mapping of their own.
constexpr size_t kMmapThreshold = size_t{1} << 30;
// Inputs smaller than this need little enough memory for ordinary pages.
constexpr uint64_t kLargeInput = uint64_t{256} << 10;
// A conversion's peak use of memory is some seven times its input; room for ten.
constexpr uint64_t kRoomPerInputByte = 10;
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

// The total size of the arguments that name regular files (switches and other items count
// nothing: folders and addresses are not known in advance).
uint64_t LocalInputBytes(const StringList& args) {
  uint64_t total = 0;
  for (const Text& arg : args) {
    if (arg.starts_with(u'-')) continue;
    struct stat status {};
    if (::stat(ToUtf8(arg).c_str(), &status) == 0 && S_ISREG(status.st_mode))
      total += static_cast<uint64_t>(status.st_size);
  }
  return total;
}

uintptr_t AlignUp(uintptr_t address) { return (address + kHugePage - 1) & ~(kHugePage - 1); }
uintptr_t AlignDown(uintptr_t address) { return address & ~(kHugePage - 1); }

// Grows the heap by `room` bytes, left free for the conversion, and asks for huge pages
// over it. Each first touch of a page of fresh memory costs a fault, which is dear on
// virtual machines; a huge page takes one fault where ordinary pages take 512.
// A huge page needs a whole aligned 2 MiB of untouched memory, so the room is first moved
// up to just below such a boundary by a filler block that stays allocated (its untouched
// pages cost address space only).
void ReserveHugePageRoom(size_t room) {
  void* probe = std::malloc(room + kHugePage);
  if (!probe) return;
  const uintptr_t at = reinterpret_cast<uintptr_t>(probe);
  std::free(probe);
  constexpr size_t kSlack = 256;  // for the allocator's block headers
  const size_t fill = AlignUp(at) - at;
  static void* filler = nullptr;  // kept for the life of the process on purpose
  if (fill > kSlack && !filler) filler = std::malloc(fill - kSlack);
  void* block = std::malloc(room);
  if (!block) return;
  const uintptr_t start = AlignUp(reinterpret_cast<uintptr_t>(block));
  const uintptr_t end = AlignDown(reinterpret_cast<uintptr_t>(block) + room);
  std::free(block);  // stays in the heap: the trim threshold is above it
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace

void PrepareHeap(const StringList& args) {
  // A conversion allocates and frees several copies of a document (bytes, text, lines,
  // tokens, output). Keeping freed memory in the heap instead of returning every large
  // block to the system spares a page fault per page on each reuse.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMmapThreshold));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kMmapThreshold));
  const uint64_t input = LocalInputBytes(args);
  if (input < kLargeInput) return;
  ReserveHugePageRoom(static_cast<size_t>(std::min<uint64_t>(input * kRoomPerInputByte, kMmapThreshold - 1)));
}

}  // namespace quillet
