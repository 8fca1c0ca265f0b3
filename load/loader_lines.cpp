#include "load/loader_lines.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "codec/codepage.h"
#include "util/text_scan.h"
#include "util/utf.h"

namespace quillet {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// Lines are decoded about this many bytes at a time (a longer line goes whole).
constexpr size_t kBlockBytes = 64 * 1024;
// The file's memory goes back in steps of this many bytes.
constexpr size_t kGiveBackStep = size_t{2} << 20;

// memchr skips the long stretches between line breaks far faster than a loop over bytes.
size_t Occurrences(std::string_view bytes, char c) {
  size_t count = 0;
  for (size_t at = bytes.find(c); at != std::string_view::npos; at = bytes.find(c, at + 1)) ++count;
  return count;
}

// Code pages whose decoders keep no state from one line to the next and never take a CR or
// LF byte into a character (nor drop one after a bad byte). Their bytes decode a block of
// whole lines at a time to exactly the lines of the whole text, which spares a large
// document a copy of its whole text.
bool DecodesLineByLine(int codePage) {
  return codePage == 65001 || codePage == 932 || codePage == 20932 || codePage == 1252 || codePage == 20127;
}

// The code page the bytes are read in: the default decoding follows a byte-order mark (0 for
// the UTF-16 ones) and reads Shift_JIS (932) without one.
int DecodingCodePage(std::string_view bytes, int codePage) {
  if (codePage != kDefaultCodePage || !StartsWithByteOrderMark(bytes)) return codePage;
  return bytes.starts_with(kUtf8Mark) ? 65001 : 0;
}

// The end of the first block: just after the last LF within kBlockBytes, or after the
// first LF beyond them when a line is longer, or the end of the bytes.
size_t BlockEnd(std::string_view bytes) {
  if (bytes.size() <= kBlockBytes) return bytes.size();
  size_t lineFeed = bytes.rfind('\n', kBlockBytes - 1);
  if (lineFeed == std::string_view::npos) lineFeed = bytes.find('\n', kBlockBytes);
  return lineFeed == std::string_view::npos ? bytes.size() : lineFeed + 1;
}

// Room in a block for the text of `bytes` more bytes: no code page decoded a block at a time
// gives more code units than bytes. A block's memory comes from the heap of whichever thread
// decodes; a large one (a line of many megabytes) is asked to lie in huge pages.
void ReserveForBytes(LineBlock& block, size_t bytes) {
  constexpr size_t kHugePagesFrom = size_t{4} << 20;
  Text& text = block.text();
  const size_t capacity = text.capacity();
  text.reserve(text.size() + bytes);
  if (text.capacity() != capacity && text.capacity() * sizeof(char16_t) >= kHugePagesFrom)
    AdviseHugePages(text.data(), text.capacity() * sizeof(char16_t));
}

// Where the lines go: each into a text of its own, or back to back into a block.
void AddUtf8Line(std::string_view bytes, StringList& lines) { AppendFromUtf8(bytes, lines.emplace_back()); }

void AddUtf8Line(std::string_view bytes, LineBlock& block) {
  Text& text = block.text();
  const size_t begin = text.size();
  AppendFromUtf8(bytes, text);
  block.AddLine(begin, text.size());
}

void AddLinesOf(Text decoded, StringList& lines) {
  for (Text& line : SplitLines(decoded)) lines.push_back(std::move(line));
}

void AddLinesOf(Text decoded, LineBlock& block) {
  Text& text = block.text();
  const size_t from = text.size();
  if (from == 0)
    text = std::move(decoded);
  else
    text += decoded;
  ForEachLine(TextView(text).substr(from), [&](size_t begin, size_t end) { block.AddLine(from + begin, from + end); });
}

void AddDecodedLines(std::string_view bytes, int codePage, StringList& lines) {
  AddLinesOf(DecodeBytes(bytes, codePage), lines);
}

// Decoded into the block's own text, whose memory serves block after block.
void AddDecodedLines(std::string_view bytes, int codePage, LineBlock& block) {
  ReserveForBytes(block, bytes.size());
  Text& text = block.text();
  const size_t from = text.size();
  AppendDecoded(bytes, codePage, text);
  ForEachLine(TextView(text).substr(from), [&](size_t begin, size_t end) { block.AddLine(from + begin, from + end); });
}

}  // namespace

bool StartsWithByteOrderMark(std::string_view bytes) {
  return bytes.starts_with(kUtf8Mark) || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

LineDecoder::LineDecoder(std::string_view bytes, int codePage) : bytes_(bytes) { Start(codePage); }

LineDecoder::LineDecoder(FileBytes file, int codePage) : file_(std::move(file)), bytes_(file_.View()) {
  Start(codePage);
}

void LineDecoder::Start(int codePage) {
  const int decoding = DecodingCodePage(bytes_, codePage);
  byLines_ = DecodesLineByLine(decoding);
  codePage_ = byLines_ ? decoding : codePage;
  if (codePage_ == 65001 && bytes_.starts_with(kUtf8Mark)) bytes_.remove_prefix(kUtf8Mark.size());
  // Each line but the last ends at a CR or an LF, so counting both bounds the lines.
  mostLines_ = bytes_.empty() ? 0 : Occurrences(bytes_, '\r') + Occurrences(bytes_, '\n') + 1;
}

template <class Lines>
bool LineDecoder::Next(Lines& lines) {
  if (bytes_.empty()) return false;
  if (!byLines_) {
    DecodeWhole(lines);
  } else if (codePage_ == 65001) {
    DecodeUtf8Block(lines);
  } else {
    DecodeBlock(lines);
  }
  GiveBackUpTo(bytes_.data());
  return true;
}

// UTF-8 goes straight from each line's bytes to its text: no byte of a sequence is a CR or
// an LF, so a sequence cut short by a line end gives the U+FFFD the whole text would.
template <class Lines>
void LineDecoder::DecodeUtf8Block(Lines& lines) {
  const std::string_view block = bytes_.substr(0, BlockEnd(bytes_));
  if constexpr (std::is_same_v<Lines, LineBlock>) ReserveForBytes(lines, block.size());
  size_t start = 0;
  while (start < block.size()) {
    const size_t end = std::min(FindEitherByte(bytes_, start, '\r', '\n'), bytes_.size());
    AddUtf8Line(bytes_.substr(start, end - start), lines);
    start = end + (bytes_.substr(end, 2) == "\r\n" ? 2 : 1);
  }
  bytes_.remove_prefix(std::min(start, bytes_.size()));
}

template <class Lines>
void LineDecoder::DecodeBlock(Lines& lines) {
  const size_t end = BlockEnd(bytes_);
  AddDecodedLines(bytes_.substr(0, end), codePage_, lines);
  bytes_.remove_prefix(end);
}

template <class Lines>
void LineDecoder::DecodeWhole(Lines& lines) {
  Text text = codePage_ == kDefaultCodePage ? DecodeDefault(bytes_) : DecodeBytes(bytes_, codePage_);
  bytes_ = bytes_.substr(bytes_.size());
  GiveBackUpTo(bytes_.data());
  AddLinesOf(std::move(text), lines);
}

bool LineDecoder::NextLines(LineBlock& lines) { return Next(lines); }

StringList LineDecoder::AllLines() {
  StringList lines;
  lines.reserve(mostLines_);
  while (Next(lines)) {
  }
  return lines;
}

void LineDecoder::GiveBackUpTo(const char* position) {
  if (file_.View().empty()) return;  // the bytes are borrowed
  const auto offset = static_cast<size_t>(position - file_.View().data());
  if (offset < givenBack_ + kGiveBackStep) return;
  file_.ReleaseBefore(offset);
  givenBack_ = offset;
}

}  // namespace quillet
