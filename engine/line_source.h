// A document's lines given a block at a time, as they are decoded.
#pragma once

#include <cstddef>
#include <vector>

#include "util/string_list.h"
#include "util/text.h"

namespace quillet {

// A block of lines back to back in one text. Cleared, it keeps its memory, so that a block
// used again for the next lines of a document allocates nothing and touches no fresh page.
class LineBlock {
 public:
  size_t size() const { return spans_.size(); }
  bool empty() const { return spans_.empty(); }
  TextView operator[](size_t i) const {
    return TextView(text_).substr(spans_[i].begin, spans_[i].end - spans_[i].begin);
  }

  // The text the lines lie in. A decoder appends to it, then marks the lines with AddLine.
  Text& text() { return text_; }
  void AddLine(size_t begin, size_t end) { spans_.push_back({begin, end}); }
  void AddLine(TextView line) {
    const size_t begin = text_.size();
    text_ += line;
    AddLine(begin, text_.size());
  }
  void Reserve(size_t units, size_t lines) {
    text_.reserve(units);
    spans_.reserve(lines);
  }
  void Clear() {
    text_.clear();
    spans_.clear();
  }
  // The code units of memory the block holds, used or not.
  size_t Capacity() const { return text_.capacity() + spans_.capacity() * sizeof(Span) / sizeof(char16_t); }

 private:
  struct Span {
    size_t begin;
    size_t end;
  };
  Text text_;
  std::vector<Span> spans_;
};

class LineSource {
 public:
  virtual ~LineSource() = default;
  // Appends the next block of lines (possibly none) to `lines`; false, appending nothing,
  // after the last.
  virtual bool NextLines(LineBlock& lines) = 0;
  // No more lines than this come in all.
  virtual size_t MostLines() const = 0;
};

}  // namespace quillet
