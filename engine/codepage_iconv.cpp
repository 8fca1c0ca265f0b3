// Whole-buffer conversions through the C library's iconv. The buffer goes through in large
// steps; only around a rejected character does the loop step by hand.
#include <iconv.h>

#include <bit>
#include <cerrno>
#include <stdexcept>

#include "engine/codepage_internal.h"

namespace quillet::codepage {

namespace {

enum Direction { kDecode, kEncode };
constexpr int kCharsetCount = 3;

// Text is UTF-16 in the machine's byte order; the explicit forms write no byte-order mark.
constexpr const char* kHostUtf16 =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

const char* IconvName(Charset charset) {
  switch (charset) {
    case Charset::kCp932: return "CP932";
    case Charset::kEucJpMs: return "EUC-JP-MS";
    case Charset::kWindows1252: return "WINDOWS-1252";
  }
  return "CP932";
}

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);
constexpr size_t kIconvFailed = static_cast<size_t>(-1);

// Descriptors are opened on first use and kept for the thread's life: opening one loads
// and parses conversion tables, which costs far more than a small conversion.
class DescriptorCache {
 public:
  DescriptorCache() {
    for (auto& row : slots_) {
      for (auto& slot : row) slot = kNoDescriptor;
    }
  }
  ~DescriptorCache() {
    for (auto& row : slots_) {
      for (auto& slot : row) {
        if (slot != kNoDescriptor) iconv_close(slot);
      }
    }
  }
  DescriptorCache(const DescriptorCache&) = delete;
  DescriptorCache& operator=(const DescriptorCache&) = delete;

  // A descriptor in its initial shift state.
  iconv_t Get(Charset charset, Direction direction) {
    iconv_t& slot = slots_[static_cast<int>(charset)][direction];
    if (slot == kNoDescriptor) {
      const char* name = IconvName(charset);
      slot = direction == kDecode ? iconv_open(kHostUtf16, name) : iconv_open(name, kHostUtf16);
      if (slot == kNoDescriptor) {
        throw std::runtime_error(std::string("iconv cannot convert ") + name);
      }
    }
    iconv(slot, nullptr, nullptr, nullptr, nullptr);
    return slot;
  }

 private:
  iconv_t slots_[kCharsetCount][2];
};

iconv_t Descriptor(Charset charset, Direction direction) {
  thread_local DescriptorCache cache;
  return cache.Get(charset, direction);
}

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

size_t EucUnitLength(const unsigned char* bytes, size_t left) {
  const unsigned char lead = bytes[0];
  if (left >= 2 && InRange(lead, 0xA1, 0xFE) && InRange(bytes[1], 0xA1, 0xFE)) return 2;
  if (left >= 2 && lead == 0x8E && InRange(bytes[1], 0xA1, 0xDF)) return 2;
  if (left >= 3 && lead == 0x8F && InRange(bytes[1], 0xA1, 0xFE) &&
      InRange(bytes[2], 0xA1, 0xFE)) {
    return 3;
  }
  return 1;
}

// The length of the rejected unit: a well-formed but unmapped pair is one character, while
// a lead byte with a bad trail is replaced alone so that the trail (often ASCII) survives.
size_t RejectedUnitLength(Charset charset, const char* at, size_t left) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(at);
  switch (charset) {
    case Charset::kCp932:
      return left >= 2 && IsSjisLead(bytes[0]) && IsSjisTrail(bytes[1]) ? 2 : 1;
    case Charset::kEucJpMs:
      return EucUnitLength(bytes, left);
    case Charset::kWindows1252:
      return 1;
  }
  return 1;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Units of one rejected character: a surrogate pair counts as one character.
size_t RejectedCharLength(const char16_t* at, size_t left) {
  return left >= 2 && IsHighSurrogate(at[0]) && IsLowSurrogate(at[1]) ? 2 : 1;
}

// iconv writes into a fixed chunk that is appended to the output whenever it fills up, so
// that only the memory the result needs is ever touched.
template <class String>
class ChunkedOutput {
  using Unit = typename String::value_type;

 public:
  explicit ChunkedOutput(String& out) : out_(out) { Rewind(); }
  ChunkedOutput(const ChunkedOutput&) = delete;
  ChunkedOutput& operator=(const ChunkedOutput&) = delete;

  char** Cursor() { return &cursor_; }
  size_t* Room() { return &room_; }

  void Flush() {
    out_.append(chunk_, UnitsUsed());
    Rewind();
  }

  void Append(Unit unit) {
    if (room_ < sizeof(Unit)) Flush();
    chunk_[UnitsUsed()] = unit;
    cursor_ += sizeof(Unit);
    room_ -= sizeof(Unit);
  }

 private:
  static constexpr size_t kChunkUnits = 8192;

  size_t UnitsUsed() const {
    return static_cast<size_t>(cursor_ - reinterpret_cast<const char*>(chunk_)) / sizeof(Unit);
  }
  void Rewind() {
    cursor_ = reinterpret_cast<char*>(chunk_);
    room_ = sizeof(chunk_);
  }

  String& out_;
  Unit chunk_[kChunkUnits];
  char* cursor_;
  size_t room_;
};

// Runs iconv over the whole input; `onReject` is called with the input cursor when a unit
// is rejected (EILSEQ) or cut short (EINVAL), writes its replacement and answers how many
// input bytes to skip.
template <class String, class OnReject>
void Convert(iconv_t descriptor, const char* input, size_t inputLength,
             ChunkedOutput<String>& output, OnReject onReject) {
  char* in = const_cast<char*>(input);
  size_t inLeft = inputLength;
  while (inLeft > 0) {
    if (iconv(descriptor, &in, &inLeft, output.Cursor(), output.Room()) != kIconvFailed) break;
    const int error = errno;
    if (error == E2BIG) {
      output.Flush();
      continue;
    }
    const size_t skip = onReject(in, inLeft, error == EINVAL);
    in += skip;
    inLeft -= skip;
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
  }
}

}  // namespace

void DecodeWithIconv(std::string_view bytes, Charset charset, std::u16string& out) {
  // Every charset here gives at most one UTF-16 unit per input byte; reserving touches no
  // memory yet.
  out.reserve(out.size() + bytes.size());
  ChunkedOutput<std::u16string> output(out);
  Convert(Descriptor(charset, kDecode), bytes.data(), bytes.size(), output,
          [&](const char* at, size_t left, bool cutShort) {
            output.Append(u'\uFFFD');
            return cutShort ? left : RejectedUnitLength(charset, at, left);
          });
  output.Flush();
}

void EncodeWithIconv(std::u16string_view text, Charset charset, std::string& out) {
  // Japanese text takes two bytes a unit, rarely three.
  out.reserve(out.size() + text.size() * 2);
  ChunkedOutput<std::string> output(out);
  const auto* start = reinterpret_cast<const char*>(text.data());
  Convert(Descriptor(charset, kEncode), start, text.size() * sizeof(char16_t), output,
          [&](const char* at, size_t left, bool) {
            output.Append('?');
            const auto* unit = reinterpret_cast<const char16_t*>(at);
            return RejectedCharLength(unit, left / sizeof(char16_t)) * sizeof(char16_t);
          });
  output.Flush();
}

}  // namespace quillet::codepage
