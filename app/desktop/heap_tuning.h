// Tuning the C library's heap for the conversion's pattern of use. Implemented per system:
// heap_tuning_posix.cpp (the GNU C library's malloc and huge pages).
#pragma once

#include "util/string_list.h"

namespace quillet {

// Keeps freed memory in the heap, and when the local files among `args` add up to a large
// document, readies heap room for it in huge pages. Call once, before the first conversion.
void PrepareHeap(const StringList& args);

}  // namespace quillet
