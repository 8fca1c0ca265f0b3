#include "app/desktop/heap_tuning.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "util/utf.h"

namespace quillet {
namespace {

// Inputs smaller than this need little enough memory for ordinary pages.
constexpr uint64_t kLargeInput = uint64_t{256} << 10;
// A conversion's peak use of memory is about two and a half times its input, but a line that
// grows by doubling (a document on one line) touches more of the heap than it keeps: room for
// six. Room never touched costs address space only.
constexpr uint64_t kRoomPerInputByte = 6;
// The room is taken from the heap in pieces below the mapping threshold, so that they lie
// one after the other at its top.
constexpr size_t kRoomPiece = size_t{256} << 20;
constexpr size_t kMostRoomPieces = 64;  // 16 GiB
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

// Asks for huge pages over the whole 2 MiB stretches of a block.
void AdviseHugePages(void* block, size_t size) {
  const uintptr_t start = AlignUp(reinterpret_cast<uintptr_t>(block));
  const uintptr_t end = AlignDown(reinterpret_cast<uintptr_t>(block) + size);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// Grows the heap by about `room` bytes, left free for the conversion, and asks for huge pages
// over it. Each first touch of a page of fresh memory costs a fault, which is dear on
// virtual machines; a huge page takes one fault where ordinary pages take 512. The room
// costs address space only until the conversion touches it.
void ReserveHugePageRoom(uint64_t room) {
  const size_t piece = static_cast<size_t>(std::min<uint64_t>(kRoomPiece, AlignUp(room)));
  std::array<void*, kMostRoomPieces> pieces{};
  size_t count = 0;
  for (uint64_t taken = 0; taken < room && count < pieces.size(); taken += piece) {
    pieces[count] = std::malloc(piece);
    if (!pieces[count]) break;
    AdviseHugePages(pieces[count], piece);
    ++count;
  }
  // Freed, the pieces join the top of the heap, which is never trimmed.
  while (count > 0) std::free(pieces[--count]);
}

}  // namespace

void PrepareHeap(const StringList& args) {
  // A conversion allocates and frees several copies of a document (bytes, text, lines,
  // output). Blocks as large as mallopt can say come from the heap rather than from mappings
  // of their own, and freed memory stays in the heap instead of going back to the system:
  // each reuse would otherwise cost a page fault a page.
  mallopt(M_MMAP_THRESHOLD, INT_MAX);
  mallopt(M_TRIM_THRESHOLD, -1);
  const uint64_t input = LocalInputBytes(args);
  if (input >= kLargeInput) ReserveHugePageRoom(input * kRoomPerInputByte);
}

}  // namespace quillet
