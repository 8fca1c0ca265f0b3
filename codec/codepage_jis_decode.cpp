// ISO-2022-JP to UTF-16. The escape sequences are followed here; the characters are
// rewritten as Shift_JIS and decoded with the CP932 tables, so JIS text decodes to exactly
// the characters its Shift_JIS form would (U+FF5E for the wave dash, NEC row 13, the
// NEC-selected IBM extensions), as Windows decoders do.
#include <array>

#include "codec/codepage_internal.h"

namespace quillet::codepage {

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kShiftOut = 0x0E;  // half-width katakana until kShiftIn
constexpr unsigned char kShiftIn = 0x0F;
// A byte the CP932 decoder rejects on its own, so that it becomes exactly one U+FFFD.
constexpr char kRejected = '\x80';

enum class Mode {
  kAscii,        // ASCII and JIS X 0201 Roman; 8-bit bytes pass on as Shift_JIS
  kKana,         // JIS X 0201 katakana in 7 bits
  kJis0208,      // two-byte JIS X 0208 with the Windows extensions
  kUnsupported,  // another two-byte set (GB 2312, KS C 5601, JIS X 0212, JIS X 0213)
};

struct Designation {
  std::string_view sequence;  // after ESC
  Mode mode;
};

constexpr Designation kDesignations[] = {
    {"(B", Mode::kAscii},        {"(J", Mode::kAscii},        {"(H", Mode::kAscii},
    {"(I", Mode::kKana},         {"$@", Mode::kJis0208},      {"$B", Mode::kJis0208},
    {"$(@", Mode::kJis0208},     {"$(B", Mode::kJis0208},     {"$A", Mode::kUnsupported},
    {"$(A", Mode::kUnsupported}, {"$(C", Mode::kUnsupported}, {"$(D", Mode::kUnsupported},
    {"$(O", Mode::kUnsupported}, {"$(P", Mode::kUnsupported}, {"$(Q", Mode::kUnsupported},
};

// ESC & @ announces the 1990 revision of JIS X 0208 ahead of ESC $ B; it changes nothing.
constexpr std::string_view kRevisionAnnouncement = "&@";

bool Is7BitGraphic(unsigned char byte) { return byte >= 0x21 && byte <= 0x7E; }

// The Shift_JIS pair of a JIS X 0208 row and cell (both 0x21..0x7E).
std::array<char, 2> SjisPair(unsigned char row, unsigned char cell) {
  unsigned char lead = static_cast<unsigned char>(((row - 0x21) >> 1) + 0x81);
  if (lead > 0x9F) lead += 0x40;
  unsigned char trail;
  if (row % 2 == 1) {
    trail = static_cast<unsigned char>(cell + 0x1F + (cell >= 0x60 ? 1 : 0));
  } else {
    trail = static_cast<unsigned char>(cell + 0x7E);
  }
  return {static_cast<char>(lead), static_cast<char>(trail)};
}

class JisDecoder {
 public:
  JisDecoder(std::string_view bytes, std::u16string& out) : bytes_(bytes), out_(out) {}

  void Run() {
    while (at_ < bytes_.size()) {
      const auto byte = static_cast<unsigned char>(bytes_[at_]);
      if (byte == kEsc && TakeEscape()) continue;
      if (byte == kShiftOut || byte == kShiftIn) {
        TakeShift(byte);
        continue;
      }
      TakeText(byte);
    }
    Flush();
  }

 private:
  // Switches mode on a known escape sequence; false leaves the ESC to be read as text.
  bool TakeEscape() {
    const std::string_view rest = bytes_.substr(at_ + 1);
    if (rest.starts_with(kRevisionAnnouncement)) {
      at_ += 1 + kRevisionAnnouncement.size();
      return true;
    }
    for (const Designation& designation : kDesignations) {
      if (rest.starts_with(designation.sequence)) {
        at_ += 1 + designation.sequence.size();
        SwitchTo(designation.mode);
        return true;
      }
    }
    return false;
  }

  void TakeShift(unsigned char byte) {
    ++at_;
    if (byte == kShiftOut && mode_ != Mode::kKana) {
      modeBeforeShift_ = mode_;
      SwitchTo(Mode::kKana);
    } else if (byte == kShiftIn && mode_ == Mode::kKana) {
      SwitchTo(modeBeforeShift_);
    }
  }

  // Kana mode maps 0x21..0x5F to half-width katakana; other bytes read as in ASCII mode.
  void TakeText(unsigned char byte) {
    ++at_;
    if (mode_ == Mode::kKana && byte >= 0x21 && byte <= 0x5F) {
      AppendConverted(static_cast<char>(byte + 0x80));
    } else if (byte >= 0x21 && (mode_ == Mode::kJis0208 || mode_ == Mode::kUnsupported)) {
      TakeTwoByte(byte);
    } else {
      AppendRaw(byte);
    }
  }

  // A pair of 7-bit graphic bytes is one character; anything else in a two-byte set is one
  // rejected byte, so a stray byte costs one character only.
  void TakeTwoByte(unsigned char first) {
    const bool paired = Is7BitGraphic(first) && at_ < bytes_.size() &&
                        Is7BitGraphic(static_cast<unsigned char>(bytes_[at_]));
    if (!paired) {
      AppendConverted(kRejected);
      return;
    }
    const auto second = static_cast<unsigned char>(bytes_[at_++]);
    if (mode_ == Mode::kJis0208) {
      const std::array<char, 2> pair = SjisPair(first, second);
      AppendConverted(pair[0]);
      sjis_ += pair[1];
    } else {
      AppendConverted(kRejected);
    }
  }

  void SwitchTo(Mode mode) {
    mode_ = mode;
    if (sjis_.size() >= kFlushSize) Flush();
  }

  // A byte taken as it stands: in ASCII mode 8-bit bytes are read as Shift_JIS.
  void AppendRaw(unsigned char byte) {
    sjis_ += static_cast<char>(byte);
    endsInRawByte_ = byte >= 0x80;
  }

  // Converted bytes always form whole characters. When they follow an 8-bit byte taken as
  // it stands, that byte is decoded first so that a stray lead byte cannot pair with them.
  void AppendConverted(char sjis) {
    if (endsInRawByte_) Flush();
    sjis_ += sjis;
  }

  void Flush() {
    endsInRawByte_ = false;
    if (sjis_.empty()) return;
    DecodeWithIconv(sjis_, Charset::kCp932, out_);
    sjis_.clear();
  }

  static constexpr size_t kFlushSize = 1 << 16;

  std::string_view bytes_;
  std::u16string& out_;
  size_t at_ = 0;
  Mode mode_ = Mode::kAscii;
  Mode modeBeforeShift_ = Mode::kAscii;
  std::string sjis_;  // the text so far, rewritten as Shift_JIS
  bool endsInRawByte_ = false;
};

}  // namespace

void DecodeIso2022Jp(std::string_view bytes, std::u16string& out) {
  // No byte gives more than one unit. Reserving once spares the piecewise decoding of the
  // runs from growing the text again and again.
  out.reserve(out.size() + bytes.size());
  JisDecoder(bytes, out).Run();
}

}  // namespace quillet::codepage
