// A document's lines given a block at a time, as they are decoded.
#pragma once

#include <cstddef>

#include "util/string_list.h"

namespace quillet {

class LineSource {
 public:
  virtual ~LineSource() = default;
  // Appends the next block of lines (possibly none) to `lines`; false, appending nothing,
  // after the last.
  virtual bool NextLines(StringList& lines) = 0;
  // No more lines than this come in all.
  virtual size_t MostLines() const = 0;
};

}  // namespace quillet
