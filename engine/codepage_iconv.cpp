// Whole-buffer conversions through the C library's iconv. The buffer goes through in one
// call; only around a failing character does the loop step by hand.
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

// A growing output buffer that iconv writes into through a byte cursor.
template <class String>
class OutputWindow {
 public:
  OutputWindow(String& out, size_t expectedUnits) : out_(out), used_(out.size()) {
    out_.resize(used_ + expectedUnits);
  }
  char** Cursor() {
    cursor_ = reinterpret_cast<char*>(out_.data() + used_);
    return &cursor_;
  }
  size_t* Room() {
    room_ = (out_.size() - used_) * sizeof(typename String::value_type);
    return &room_;
  }
  // Records what iconv wrote since Cursor() and Room() were taken.
  void Commit() {
    used_ = (cursor_ - reinterpret_cast<char*>(out_.data())) / sizeof(typename String::value_type);
  }
  void Grow() { out_.resize(out_.size() * 2 + 16); }
  void Append(typename String::value_type unit) {
    if (used_ == out_.size()) Grow();
    out_[used_++] = unit;
  }
  void Finish() { out_.resize(used_); }

 private:
  String& out_;
  size_t used_;
  char* cursor_ = nullptr;
  size_t room_ = 0;
};

// Runs iconv over the whole input; `onReject` is called with the input cursor when a unit
// is rejected (EILSEQ) or cut short (EINVAL) and answers how many input bytes to skip after
// it has written its replacement.
template <class String, class OnReject>
void Convert(iconv_t descriptor, const char* input, size_t inputLength,
             OutputWindow<String>& window, OnReject onReject) {
  char* in = const_cast<char*>(input);
  size_t inLeft = inputLength;
  while (inLeft > 0) {
    char** cursor = window.Cursor();
    size_t* room = window.Room();
    const size_t result = iconv(descriptor, &in, &inLeft, cursor, room);
    const int error = errno;
    window.Commit();
    if (result != kIconvFailed) break;
    if (error == E2BIG) {
      window.Grow();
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
  // Every charset here gives at most one UTF-16 unit per input byte.
  OutputWindow<std::u16string> window(out, bytes.size());
  Convert(Descriptor(charset, kDecode), bytes.data(), bytes.size(), window,
          [&](const char* at, size_t left, bool cutShort) {
            window.Append(u'\uFFFD');
            return cutShort ? left : RejectedUnitLength(charset, at, left);
          });
  window.Finish();
}

void EncodeWithIconv(std::u16string_view text, Charset charset, std::string& out) {
  // Japanese text takes two bytes a unit; the window grows for the rare three-byte forms.
  OutputWindow<std::string> window(out, text.size() * 2 + 16);
  const auto* start = reinterpret_cast<const char*>(text.data());
  Convert(Descriptor(charset, kEncode), start, text.size() * sizeof(char16_t), window,
          [&](const char* at, size_t left, bool) {
            window.Append('?');
            const auto* unit = reinterpret_cast<const char16_t*>(at);
            return RejectedCharLength(unit, left / sizeof(char16_t)) * sizeof(char16_t);
          });
  window.Finish();
}

}  // namespace quillet::codepage
