// Whole-buffer conversions through the C library's iconv. The buffer goes through in large
// steps; only around a rejected character does the loop step by hand.
#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

#include "codec/codepage_internal.h"
#include "util/text.h"
#include "util/text_scan.h"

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
//
// iconv converts through an internal form, thousands of characters ahead at a time. When a
// later step rejects a character, the C library converts that stretch again to find where
// the rejected one began, so each rejected character costs about as much as those
// thousands of good ones: text made only of characters the output cannot hold would take
// seconds a megabyte. Each call is therefore given a slice of the input, short after a
// rejected character and twice as long after each slice that converted cleanly, which keeps
// the cost of text with no rejected character as it was. Every charset here keeps no
// shift state, so the slices give exactly the bytes of one call.
template <class String, class OnReject>
void Convert(iconv_t descriptor, const char* input, size_t inputLength,
             ChunkedOutput<String>& output, OnReject onReject) {
  constexpr size_t kShortestSlice = 64;  // bytes
  char* in = const_cast<char*>(input);
  const char* const end = input + inputLength;
  size_t slice = inputLength;
  while (in < end) {
    const size_t available = static_cast<size_t>(end - in);
    const bool lastSlice = slice >= available;
    size_t sliceLeft = lastSlice ? available : slice;
    const char* const sliceStart = in;
    if (iconv(descriptor, &in, &sliceLeft, output.Cursor(), output.Room()) != kIconvFailed) {
      slice = slice < inputLength ? slice * 2 : slice;
      continue;
    }
    const int error = errno;
    if (error == E2BIG) {
      output.Flush();
      continue;
    }
    if (error == EINVAL && !lastSlice) {
      // A character cut by the end of the slice: the next slice starts with it.
      if (in == sliceStart) slice *= 2;
      continue;
    }
    const size_t skip = onReject(in, static_cast<size_t>(end - in), error == EINVAL);
    in += skip;
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    slice = kShortestSlice;
  }
}

// --- CP932 read into tables ---
//
// iconv's generic machinery costs several times a table look-up per character. CP932 keeps no
// state and has no character longer than two bytes, so its whole mapping fits in tables read
// once from iconv itself: converting through them gives exactly iconv's results, the
// replacements above included. Reading them takes a few milliseconds, so a thread switches to
// them only once it has converted enough CP932 text for that to pay.

constexpr char16_t kReplacementUnit = u'\uFFFD';
// About as much text as iconv converts in the time it takes to read the tables.
constexpr size_t kDecodeTablesPayAfterBytes = 512 * 1024;
constexpr size_t kEncodeTablePaysAfterUnits = 1024 * 1024;

// What iconv makes of `input` alone, from the initial state.
struct Probe {
  int error = 0;  // 0: converted
  size_t read = 0;
  size_t written = 0;
};

Probe ProbeIconv(iconv_t descriptor, const void* input, size_t length, void* output, size_t room) {
  iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
  char* in = static_cast<char*>(const_cast<void*>(input));
  char* out = static_cast<char*>(output);
  size_t inLeft = length;
  size_t outLeft = room;
  Probe probe;
  if (iconv(descriptor, &in, &inLeft, &out, &outLeft) == kIconvFailed) probe.error = errno;
  probe.read = length - inLeft;
  probe.written = room - outLeft;
  return probe;
}

bool RejectedAtStart(const Probe& probe) { return probe.error == EILSEQ && probe.read == 0; }

// Decoding follows DecodeWithIconv's rules: a lead byte with a trail byte is one character
// (U+FFFD when unmapped); a lead byte without one, and any other byte iconv rejects, is one
// U+FFFD.
constexpr int kSjisLeads = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);

int LeadIndex(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1); }

struct Cp932DecodeTables {
  bool usable = false;
  char16_t single[256] = {};     // by byte other than a lead byte
  char16_t pair[kSjisLeads][256] = {};  // by LeadIndex, then trail byte: 30 KB, which stays in cache
};

// One unit for a character iconv decodes; U+FFFD for one it rejects; false for anything the
// tables cannot hold.
bool ReadUnit(iconv_t descriptor, const unsigned char* bytes, size_t length, char16_t& unit) {
  char16_t units[2];
  const Probe probe = ProbeIconv(descriptor, bytes, length, units, sizeof units);
  unit = RejectedAtStart(probe) ? kReplacementUnit : units[0];
  return RejectedAtStart(probe) ||
         (probe.error == 0 && probe.read == length && probe.written == sizeof(char16_t));
}

// False unless iconv takes exactly the lead bytes above as the starts of two-byte characters.
bool ReadSingleBytes(iconv_t descriptor, Cp932DecodeTables& tables) {
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<unsigned char>(value);
    char16_t unit;
    if (IsSjisLead(byte)) {
      if (ProbeIconv(descriptor, &byte, 1, &unit, sizeof unit).error != EINVAL) return false;
    } else if (!ReadUnit(descriptor, &byte, 1, unit)) {
      return false;
    } else {
      tables.single[byte] = unit;
    }
  }
  return true;
}

// False unless iconv rejects every lead byte followed by a byte that is no trail byte.
bool ReadPairs(iconv_t descriptor, Cp932DecodeTables& tables) {
  for (int lead = 0x80; lead < 0x100; ++lead) {
    if (!IsSjisLead(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0; trail < 0x100; ++trail) {
      const unsigned char pair[] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      char16_t unit;
      if (IsSjisTrail(pair[1])) {
        if (!ReadUnit(descriptor, pair, 2, unit)) return false;
        tables.pair[LeadIndex(pair[0])][trail] = unit;
      } else if (!RejectedAtStart(ProbeIconv(descriptor, pair, 2, &unit, sizeof unit))) {
        return false;
      }
    }
  }
  return true;
}

Cp932DecodeTables ReadCp932DecodeTables() {
  Cp932DecodeTables tables;
  const iconv_t descriptor = Descriptor(Charset::kCp932, kDecode);
  tables.usable = ReadSingleBytes(descriptor, tables) && ReadPairs(descriptor, tables);
  return tables;
}

const Cp932DecodeTables* DecodeTables() {
  static const Cp932DecodeTables tables = ReadCp932DecodeTables();
  return tables.usable ? &tables : nullptr;
}

// The bytes of each unit: one byte (below 0x100), a pair (lead << 8 | trail), or kUnmappable.
// Surrogates have no entry: iconv rejects each of them, and each pair of them.
struct Cp932EncodeTable {
  static constexpr std::uint16_t kUnmappable = 0xFFFF;
  bool usable = false;
  std::uint16_t code[0x10000] = {};
};

bool ReadCode(iconv_t descriptor, char16_t unit, std::uint16_t& code) {
  unsigned char bytes[4];
  const Probe probe = ProbeIconv(descriptor, &unit, sizeof unit, bytes, sizeof bytes);
  if (RejectedAtStart(probe)) {
    code = Cp932EncodeTable::kUnmappable;
    return true;
  }
  if (probe.error != 0 || probe.read != sizeof unit) return false;
  if (probe.written == 1) code = bytes[0];
  if (probe.written == 2) code = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
  return probe.written == 1 || (probe.written == 2 && IsSjisLead(bytes[0]));
}

Cp932EncodeTable ReadCp932EncodeTable() {
  Cp932EncodeTable table;
  const iconv_t descriptor = Descriptor(Charset::kCp932, kEncode);
  for (int unit = 0; unit < 0x10000; ++unit) {
    const auto u = static_cast<char16_t>(unit);
    if (IsSurrogate(u)) continue;
    if (!ReadCode(descriptor, u, table.code[unit])) return table;
  }
  table.usable = true;
  return table;
}

const Cp932EncodeTable* EncodeTable() {
  static const Cp932EncodeTable table = ReadCp932EncodeTable();
  return table.usable ? &table : nullptr;
}

// Whether this thread has now converted enough text for the tables to pay.
bool TablesPay(size_t& converted, size_t amount, size_t payAfter) {
  converted += amount;
  return converted >= payAfter;
}

// Runs of ASCII, most of any HTML file, go kAsciiRun at a time, as they are (CP932 keeps
// ASCII, as the ASCII shortcut below also takes), and runs of other characters go without
// the ASCII test.

void DecodeByTables(std::string_view bytes, const Cp932DecodeTables& tables, std::u16string& out) {
  constexpr size_t kBlockUnits = 4096;
  char16_t block[kBlockUnits];
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  out.reserve(out.size() + size);
  for (size_t i = 0; i < size;) {
    size_t units = 0;
    while (i < size && units + kAsciiRun <= kBlockUnits) {
      if (size - i >= kAsciiRun) {
        const size_t ascii = WidenAsciiRun(in + i, block + units);
        i += ascii;
        units += ascii;
        if (ascii == kAsciiRun) continue;
      }
      do {
        const unsigned char byte = in[i++];
        if (!IsSjisLead(byte)) {
          block[units++] = tables.single[byte];
        } else if (i < size && IsSjisTrail(in[i])) {
          block[units++] = tables.pair[LeadIndex(byte)][in[i++]];
        } else {
          block[units++] = kReplacementUnit;
        }
      } while (i < size && in[i] >= 0x80 && units < kBlockUnits);
    }
    out.append(block, units);
  }
}

size_t SurrogateRunLength(std::u16string_view text, size_t from) {
  size_t end = from;
  while (end < text.size() && IsSurrogate(text[end])) ++end;
  return end - from;
}

// Writes the bytes of one unit that is no surrogate; returns their number.
size_t WriteCode(std::uint16_t code, char* out) {
  if (code == Cp932EncodeTable::kUnmappable) {
    out[0] = '?';
    return 1;
  }
  if (code < 0x100) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  out[0] = static_cast<char>(code >> 8);
  out[1] = static_cast<char>(code & 0xFF);
  return 2;
}

// Surrogates go to iconv as they stand, a run at a time: it drops some characters beyond the
// BMP (the tag characters) rather than replacing them, which no table of units can say.
void EncodeByTable(std::u16string_view text, const Cp932EncodeTable& table, std::string& out) {
  constexpr size_t kBlockBytes = 8192;
  char block[kBlockBytes];
  size_t length = 0;
  out.reserve(out.size() + text.size() * 2);
  const size_t size = text.size();
  for (size_t i = 0; i < size;) {
    // Room for a run and the character after it.
    if (length + kAsciiRun + 2 > kBlockBytes) {
      out.append(block, length);
      length = 0;
    }
    if (size - i >= kAsciiRun) {
      const size_t ascii = NarrowAsciiRun(text.data() + i, block + length);
      i += ascii;
      length += ascii;
      if (ascii == kAsciiRun) continue;
    }
    if (IsSurrogate(text[i])) {
      out.append(block, length);
      length = 0;
      const size_t run = SurrogateRunLength(text, i);
      EncodeThroughIconv(text.substr(i, run), Charset::kCp932, out);
      i += run;
      continue;
    }
    do {
      length += WriteCode(table.code[text[i]], block + length);
      ++i;
    } while (i < size && text[i] >= 0x80 && !IsSurrogate(text[i]) &&
             length + 2 <= kBlockBytes);
  }
  out.append(block, length);
}

}  // namespace

void DecodeThroughIconv(std::string_view bytes, Charset charset, std::u16string& out) {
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

void EncodeThroughIconv(std::u16string_view text, Charset charset, std::string& out) {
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

bool DecodeCp932ByTables(std::string_view bytes, std::u16string& out) {
  const Cp932DecodeTables* tables = DecodeTables();
  if (tables) DecodeByTables(bytes, *tables, out);
  return tables != nullptr;
}

bool EncodeCp932ByTable(std::u16string_view text, std::string& out) {
  const Cp932EncodeTable* table = EncodeTable();
  if (table) EncodeByTable(text, *table, out);
  return table != nullptr;
}

// Every charset here reads and writes ASCII as it is (a test holds iconv to that), and a
// short document or its head is often ASCII alone: such a buffer needs no descriptor, which
// spares the loading of the platform's conversion tables.
template <class Units>
bool IsAscii(const Units& units) {
  for (const auto unit : units) {
    if (static_cast<std::make_unsigned_t<typename Units::value_type>>(unit) >= 0x80) return false;
  }
  return true;
}

void DecodeWithIconv(std::string_view bytes, Charset charset, std::u16string& out) {
  if (IsAscii(bytes)) {
    out.append(bytes.begin(), bytes.end());
    return;
  }
  thread_local size_t cp932Decoded = 0;
  if (charset == Charset::kCp932 &&
      TablesPay(cp932Decoded, bytes.size(), kDecodeTablesPayAfterBytes) &&
      DecodeCp932ByTables(bytes, out)) {
    return;
  }
  DecodeThroughIconv(bytes, charset, out);
}

void EncodeWithIconv(std::u16string_view text, Charset charset, std::string& out) {
  if (IsAscii(text)) {
    out.append(text.begin(), text.end());
    return;
  }
  thread_local size_t cp932Encoded = 0;
  if (charset == Charset::kCp932 &&
      TablesPay(cp932Encoded, text.size(), kEncodeTablePaysAfterUnits) &&
      EncodeCp932ByTable(text, out)) {
    return;
  }
  EncodeThroughIconv(text, charset, out);
}

}  // namespace quillet::codepage
