// Decoding a document's bytes into its lines.
#pragma once

#include <string_view>

#include "engine/line_source.h"
#include "load/loader_bytes.h"

namespace quillet {

// The bytes in `codePage` as lines, split at CR LF, LF or CR, a block at a time. Code pages
// that keep no state from one line to the next are decoded a block of whole lines at a time,
// which gives exactly the lines of the whole text; the others all at once. A decoder that
// owns the file gives the file's memory back as it moves on. The lines go into a LineBlock
// (streamed, back to back in memory the caller reuses) or each into a text of its own.
class LineDecoder final : public LineSource {
 public:
  LineDecoder(std::string_view bytes, int codePage);
  LineDecoder(FileBytes file, int codePage);

  bool NextLines(LineBlock& lines) override;
  size_t MostLines() const override { return mostLines_; }

  // Every line that is left.
  StringList AllLines();

 private:
  void Start(int codePage);
  template <class Lines>
  bool Next(Lines& lines);
  template <class Lines>
  void DecodeUtf8Block(Lines& lines);
  template <class Lines>
  void DecodeBlock(Lines& lines);
  template <class Lines>
  void DecodeWhole(Lines& lines);
  void GiveBackUpTo(const char* position);

  FileBytes file_;
  std::string_view bytes_;  // what is left to decode
  int codePage_ = 0;
  bool byLines_ = false;     // a block of whole lines at a time
  size_t mostLines_ = 0;
  size_t givenBack_ = 0;     // bytes of the file given back
};

// The default decoding, and the code pages that are not Unicode ones, read Shift_JIS (932)
// unless a byte-order mark says otherwise.
inline constexpr int kDefaultCodePage = 932;

// Whether the bytes start with the byte-order mark of UTF-8 or of either UTF-16.
bool StartsWithByteOrderMark(std::string_view bytes);

// All lines of `bytes` at once.
inline StringList DecodeLines(std::string_view bytes, int codePage) { return LineDecoder(bytes, codePage).AllLines(); }

}  // namespace quillet
