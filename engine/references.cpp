#include "engine/references.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/converter.h"
#include "util/text_scan.h"

namespace quillet {

namespace {

struct NamedReference {
  std::u16string_view name;
  int codePoint;
};

constexpr NamedReference kNamedReferences[] = {
#include "engine/entities.inc"
};

constexpr size_t kLongestName = [] {
  size_t longest = 0;
  for (const NamedReference& row : kNamedReferences) longest = std::max(longest, row.name.size());
  return longest;
}();

// A name of up to eight ASCII letters and digits as one integer, a byte a character. No
// character is zero, so two different names never give the same key.
static_assert(kLongestName <= 8, "names are packed into 64 bits");

constexpr uint64_t PackName(std::u16string_view name) {
  uint64_t key = 0;
  for (size_t i = 0; i < name.size(); ++i) key |= uint64_t{static_cast<uint8_t>(name[i])} << (8 * i);
  return key;
}

// The names in an open-addressing table by key, filled at compile time: a name is found
// with one multiplication and a probe or two. Empty slots have the key 0.
struct PackedReference {
  uint64_t key = 0;
  char16_t character = 0;
};

constexpr size_t kNameSlots = 1024;  // four times the names, so probes stay short

constexpr size_t NameSlot(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> 54); }

constexpr auto kNameTable = [] {
  std::array<PackedReference, kNameSlots> table{};
  for (const NamedReference& row : kNamedReferences) {
    const uint64_t key = PackName(row.name);
    size_t slot = NameSlot(key);
    while (table[slot].key != 0) slot = (slot + 1) % kNameSlots;
    table[slot] = {key, static_cast<char16_t>(row.codePoint)};
  }
  return table;
}();

constexpr uint64_t kLtKey = PackName(u"lt");
constexpr uint64_t kGtKey = PackName(u"gt");

// Letters and digits of ASCII, the characters of reference names.
constexpr auto kNameChars = [] {
  std::array<bool, 128> table{};
  for (char c = '0'; c <= '9'; ++c) table[static_cast<size_t>(c)] = true;
  for (char c = 'a'; c <= 'z'; ++c) table[static_cast<size_t>(c)] = table[static_cast<size_t>(c - 32)] = true;
  return table;
}();

bool IsNameChar(char16_t c) { return c < 128 && kNameChars[c]; }

int HexValue(char16_t c) {
  if (IsAsciiDigit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The character of a named reference given by its key (case-sensitive), or 0 when the name
// is unknown. "lt" and "gt" count only outside Markdown mode, where they must stay as written.
char16_t NamedCharacter(uint64_t key, bool markdown) {
  if (!markdown && key == kLtKey) return u'<';
  if (!markdown && key == kGtKey) return u'>';
  for (size_t slot = NameSlot(key);; slot = (slot + 1) % kNameSlots) {
    const PackedReference& entry = kNameTable[slot];
    if (entry.key == key) return entry.character;
    if (entry.key == 0) return 0;
  }
}

// The character of a numeric reference's value: any code point from 32 up to U+10FFFF but
// U+FFFF, "?" for every other value. A surrogate code point gives that lone code unit.
char32_t CharacterOf(int value) {
  return value >= 32 && value <= 0x10FFFF && value != 0xFFFF ? static_cast<char32_t>(value) : U'?';
}

// The character a numeric reference stands for, "?" also for text that is not a number.
char32_t NumericCharacter(TextView digits) {
  int value = 0;
  if (!ParseInt(digits, value)) value = 0;
  return CharacterOf(value);
}

// Decodes the references of a text in one left-to-right pass, writing over the text itself.
// It gives exactly what three passes over the whole text give, one after the other:
//   1. named references become decimal ones ("&nbsp;" -> "&#160;");
//   2. "&#" up to the next ";" is read as a number, whatever lies between, and becomes its
//      character; an "&" starts over, and the inserted character is not examined again;
//   3. "&amp;" becomes "&", also where the second pass made some of its characters.
// The first happens where an "&" is read. Its result feeds the state of the second, which
// runs on the characters as they are written; the third looks back over what is written
// each time a ";" is. Nothing is ever written longer than what it replaces (a character
// beyond U+FFFF takes two code units, its reference at least eight), so the written part
// never overtakes the part still to be read.
class ReferenceDecoder {
 public:
  ReferenceDecoder(Text& text, bool markdown)
      : text_(text), data_(text.data()), size_(text.size()), markdown_(markdown) {}

  void Run() {
    while (read_ < size_) {
      const char16_t c = data_[read_];
      if (c == u'&') {
        OnAmpersand();
      } else if (state_ == State::kText && write_ >= ampersandWindowEnd_) {
        CopyText();
      } else {
        ++read_;
        Feed(c);
      }
    }
    text_.resize(write_);
  }

 private:
  enum class State { kText, kAmpersand, kNumber };

  // Copies text up to the next "&" as it stands. The stretches between references are
  // mostly short, so a few characters are looked at one by one before a search.
  void CopyText() {
    constexpr size_t kShortStretch = 16;
    size_t end = read_ + 1;
    const size_t quick = std::min(size_, read_ + kShortStretch);
    while (end < quick && data_[end] != u'&') ++end;
    if (end == quick && end < size_) {
      end = FindUnit(TextView(data_, size_), end, u'&');
      if (end == TextView::npos) end = size_;
    }
    const size_t length = end - read_;
    if (write_ != read_) {
      if (length <= kShortStretch) {
        for (size_t i = 0; i < length; ++i) data_[write_ + i] = data_[read_ + i];
      } else {
        std::char_traits<char16_t>::move(data_ + write_, data_ + read_, length);
      }
    }
    write_ += length;
    read_ = end;
  }

  void OnAmpersand() {
    if (read_ + 1 < size_ && data_[read_ + 1] == u'#') {
      if (OnPlainNumber()) return;
    } else if (OnAmpEntity() || OnNamedReference()) {
      return;
    }
    ++read_;
    state_ = State::kAmpersand;
    ampersand_ = write_;
    PutAmpersand();
  }

  // "&amp;" read as it stands: the numeric pass passes it by, and the last pass makes it an
  // "&" that nothing looks at again.
  bool OnAmpEntity() {
    if (!IsAmpEntityAt(read_)) return false;
    read_ += 5;
    state_ = State::kText;
    Put(u'&');
    Settle();
    return true;
  }

  // The first pass: a known name between "&" and ";" (at most kLongestName letters and
  // digits) stands for the decimal reference of its character. False when there is no such
  // name at read_.
  bool OnNamedReference() {
    const size_t start = read_ + 1;
    const size_t limit = std::min(size_, start + kLongestName);
    uint64_t key = 0;
    size_t end = start;
    for (; end < limit && IsNameChar(data_[end]); ++end) key |= uint64_t{data_[end]} << (8 * (end - start));
    // A longer name leaves a letter or digit here, not ";".
    if (end == start || end >= size_ || data_[end] != u';') return false;
    const char16_t named = NamedCharacter(key, markdown_);
    if (named == 0) return false;
    read_ = end + 1;
    // The decimal reference's "&" starts the number over, and its ";" ends it.
    state_ = State::kText;
    PutDecoded(named);
    return true;
  }

  // "&#" with decimal or "x" hexadecimal digits and ";", the usual forms, read at once; false
  // for any other text after "&#", which goes through the numeric pass a character at a time.
  // Whatever came before, the "&" starts over and the ";" ends the number.
  bool OnPlainNumber() {
    const size_t start = read_ + 2;
    const bool hex = start < size_ && (data_[start] == u'x' || data_[start] == u'X');
    const size_t first = hex ? start + 1 : start;
    size_t end = first;
    int value = 0;
    if (hex) {
      // Seven digits always fit; longer numbers take the careful way.
      for (const size_t limit = std::min(size_, first + 7); end < limit; ++end) {
        const int digit = HexValue(data_[end]);
        if (digit < 0) break;
        value = value * 16 + digit;
      }
    } else {
      for (const size_t limit = std::min(size_, first + 9); end < limit; ++end) {
        const unsigned digit = data_[end] - unsigned{u'0'};
        if (digit > 9) break;
        value = value * 10 + static_cast<int>(digit);
      }
    }
    if (end == first || end >= size_ || data_[end] != u';') return false;
    read_ = end + 1;
    state_ = State::kText;
    PutDecoded(CharacterOf(value));
    return true;
  }

  // One character other than "&" through the numeric pass.
  void Feed(char16_t c) {
    switch (state_) {
      case State::kAmpersand:
        state_ = c == u'#' ? State::kNumber : State::kText;
        Put(c);
        if (state_ == State::kNumber) digits_ = write_;
        return;
      case State::kNumber:
        if (c == u';') {
          const char32_t decoded = NumericCharacter(TextView(data_ + digits_, write_ - digits_));
          write_ = ampersand_;  // the number's "&" is gone: the one before it is the last again
          ampersandWindowEnd_ = ampersandBefore_;
          state_ = State::kText;
          PutDecoded(decoded);
        } else {
          Put(c);
        }
        return;
      case State::kText:
        Put(c);
        if (c == u';') ReplaceAmpEntity();
        return;
    }
  }

  void Put(char16_t c) { data_[write_++] = c; }

  // Whether "&amp;" stands at `at`, with all its characters before size_.
  bool IsAmpEntityAt(size_t at) const {
    return at + 5 <= size_ && data_[at] == u'&' && data_[at + 1] == u'a' && data_[at + 2] == u'm' &&
           data_[at + 3] == u'p' && data_[at + 4] == u';';
  }

  // An "&" that the last pass may find at the start of an "&amp;".
  void PutAmpersand() {
    ampersandBefore_ = ampersandWindowEnd_;
    ampersandWindowEnd_ = write_ + 5;
    Put(u'&');
  }

  void PutDecoded(char32_t c) {
    if (c == U'&') {
      PutAmpersand();
    } else if (c > 0xFFFF) {
      Put(static_cast<char16_t>(0xD7C0 + (c >> 10)));
      Put(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      Put(static_cast<char16_t>(c));
      if (c == U';') ReplaceAmpEntity();
    }
  }

  // The last pass: "&amp;" just written becomes "&".
  void ReplaceAmpEntity() {
    if (write_ < settled_ + 5 || !IsAmpEntityAt(write_ - 5)) return;
    write_ -= 4;
    Settle();
  }

  // The "&" the last pass has just made is never read again, nor is anything before it.
  void Settle() {
    settled_ = write_;
    ampersandWindowEnd_ = 0;
  }

  Text& text_;
  char16_t* const data_;  // read at read_ and after, which stay untouched; written before
  const size_t size_;
  const bool markdown_;
  size_t read_ = 0;
  size_t write_ = 0;
  State state_ = State::kText;
  size_t ampersand_ = 0;  // where the "&" of the number being read was written
  size_t digits_ = 0;     // where its digits begin
  size_t settled_ = 0;    // the last pass never looks before this
  // Five past the last "&" written, which the characters up to there could still make the
  // start of an "&amp;"; and the same for the "&" written before that one.
  size_t ampersandWindowEnd_ = 0;
  size_t ampersandBefore_ = 0;
};

}  // namespace

void DecodeEntitiesInPlace(Text& text, bool markdown) {
  if (FindUnit(text, 0, u'&') == TextView::npos) return;
  ReferenceDecoder(text, markdown).Run();
}

Text DecodeEntities(TextView text, bool markdown) {
  Text decoded(text);
  DecodeEntitiesInPlace(decoded, markdown);
  return decoded;
}

Text DecodeEntities(const Converter& cv, TextView text) { return DecodeEntities(text, cv.Markdown); }

}  // namespace quillet
