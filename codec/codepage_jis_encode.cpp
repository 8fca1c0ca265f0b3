// UTF-16 to ISO-2022-JP as Windows writes it: the text is encoded with the CP932 tables,
// then each Shift_JIS pair is rewritten as JIS X 0208 between ESC $ B and ESC ( B.
// ISO-2022-JP has no half-width katakana, so they are first widened to their full-width
// forms; the IBM extensions are written as their NEC-selected duplicates (rows 89 to 92);
// user-defined characters and anything else outside JIS X 0208 become "?".
#include <array>
#include <cstdint>

#include "codec/codepage_internal.h"

namespace quillet::codepage {

namespace {

constexpr char16_t kFirstHalfwidthKana = 0xFF61;
constexpr char16_t kLastHalfwidthKana = 0xFF9F;
constexpr char16_t kHalfwidthVoicedMark = 0xFF9E;
constexpr char16_t kHalfwidthSemiVoicedMark = 0xFF9F;

// Full-width forms of U+FF61..U+FF9F, in order.
constexpr char16_t kFullwidthKana[] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ',
    u'ョ', u'ッ', u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ',
    u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ',
    u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ',
    u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン', u'゛', u'゜',
};
static_assert(std::size(kFullwidthKana) == kLastHalfwidthKana - kFirstHalfwidthKana + 1);

bool IsHalfwidthKana(char16_t unit) {
  return unit >= kFirstHalfwidthKana && unit <= kLastHalfwidthKana;
}

// The voiced form of a full-width kana followed by a half-width (semi-)voiced mark, or 0.
// In Unicode the voiced form of カ..ト and ハ..ホ is the next code point and the
// semi-voiced form of ハ..ホ the one after it; ウ voices to ヴ.
char16_t ComposeVoiced(char16_t kana, char16_t mark) {
  const bool voicesToNext = (kana >= u'カ' && kana <= u'ト') || (kana >= u'ハ' && kana <= u'ホ');
  if (mark == kHalfwidthVoicedMark) {
    if (kana == u'ウ') return u'ヴ';
    if (voicesToNext && kana != u'ッ') return static_cast<char16_t>(kana + 1);
  }
  if (mark == kHalfwidthSemiVoicedMark && kana >= u'ハ' && kana <= u'ホ') {
    return static_cast<char16_t>(kana + 2);
  }
  return 0;
}

// Half-width katakana replaced by full-width ones; a kana and the voiced sound mark after
// it become the single voiced kana, as a reader sees them (ｶﾞ is ガ, not カ゛).
std::u16string WidenHalfwidthKana(std::u16string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsHalfwidthKana(text[i])) {
      wide += text[i];
      continue;
    }
    const char16_t kana = kFullwidthKana[text[i] - kFirstHalfwidthKana];
    const char16_t voiced = i + 1 < text.size() ? ComposeVoiced(kana, text[i + 1]) : 0;
    wide += voiced != 0 ? voiced : kana;
    if (voiced != 0) ++i;
  }
  return wide;
}

bool HasHalfwidthKana(std::u16string_view text) {
  for (const char16_t unit : text) {
    if (IsHalfwidthKana(unit)) return true;
  }
  return false;
}

// Shift_JIS pairs are indexed by lead byte and the trail's place among 0x40..0x7E, 0x80..0xFC.
constexpr int kTrailsPerLead = 188;

int TrailIndex(unsigned char trail) { return trail < 0x7F ? trail - 0x40 : trail - 0x41; }
unsigned char TrailAt(int index) {
  return static_cast<unsigned char>(index < 0x3F ? index + 0x40 : index + 0x41);
}

std::string PairsOfLeads(unsigned char firstLead, unsigned char lastLead) {
  std::string pairs;
  for (int lead = firstLead; lead <= lastLead; ++lead) {
    for (int index = 0; index < kTrailsPerLead; ++index) {
      pairs += static_cast<char>(lead);
      pairs += static_cast<char>(TrailAt(index));
    }
  }
  return pairs;
}

// For each pair FA40..FCFC, its NEC-selected duplicate in ED40..EEFC, or 0. Built once from
// the CP932 tables themselves: a pair maps to the duplicate that decodes to the same
// character. Every pair decodes to exactly one unit (U+FFFD when unmapped).
using IbmTable = std::array<std::uint16_t, 3 * kTrailsPerLead>;

IbmTable BuildIbmToNecSelected() {
  std::u16string nec, ibm;
  DecodeWithIconv(PairsOfLeads(0xED, 0xEE), Charset::kCp932, nec);
  DecodeWithIconv(PairsOfLeads(0xFA, 0xFC), Charset::kCp932, ibm);
  IbmTable table{};
  for (size_t i = 0; i < ibm.size() && i < table.size(); ++i) {
    if (ibm[i] == u'\uFFFD') continue;
    for (size_t j = 0; j < nec.size(); ++j) {
      if (nec[j] != ibm[i]) continue;
      const int lead = 0xED + static_cast<int>(j) / kTrailsPerLead;
      table[i] = static_cast<std::uint16_t>(lead << 8 | TrailAt(static_cast<int>(j) % kTrailsPerLead));
      break;
    }
  }
  return table;
}

std::uint16_t NecSelectedFor(std::uint16_t pair) {
  static const IbmTable table = BuildIbmToNecSelected();
  const int index = ((pair >> 8) - 0xFA) * kTrailsPerLead + TrailIndex(pair & 0xFF);
  return table[index];
}

// The JIS X 0208 row and cell of a Shift_JIS pair of lead 0x81..0x9F or 0xE0..0xEF.
void AppendAsJis(std::uint16_t pair, std::string& out) {
  unsigned char lead = static_cast<unsigned char>(pair >> 8);
  const auto trail = static_cast<unsigned char>(pair & 0xFF);
  if (lead >= 0xE0) lead -= 0x40;
  unsigned char row = static_cast<unsigned char>((lead - 0x81) * 2 + 0x21);
  unsigned char cell;
  if (trail >= 0x9F) {
    row += 1;
    cell = static_cast<unsigned char>(trail - 0x7E);
  } else {
    cell = static_cast<unsigned char>(trail - 0x1F - (trail >= 0x80 ? 1 : 0));
  }
  out += static_cast<char>(row);
  out += static_cast<char>(cell);
}

// Rewrites well-formed Shift_JIS (the CP932 encoder's output) with escape sequences,
// ending in ASCII.
class JisWriter {
 public:
  explicit JisWriter(std::string& out) : out_(out) {}

  void Write(std::string_view sjis) {
    for (size_t i = 0; i < sjis.size(); ++i) {
      const auto lead = static_cast<unsigned char>(sjis[i]);
      if (IsSjisLead(lead) && i + 1 < sjis.size()) {
        WritePair(static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(sjis[++i])));
      } else {
        WriteAscii(lead < 0x80 ? static_cast<char>(lead) : '?');
      }
    }
    EnterTwoByte(false);
  }

 private:
  void WritePair(std::uint16_t pair) {
    if (pair >= 0xFA40) pair = NecSelectedFor(pair);
    if (pair == 0 || pair >= 0xF040) {  // user-defined area, or no duplicate
      WriteAscii('?');
      return;
    }
    EnterTwoByte(true);
    AppendAsJis(pair, out_);
  }

  void WriteAscii(char byte) {
    EnterTwoByte(false);
    out_ += byte;
  }

  void EnterTwoByte(bool twoByte) {
    if (twoByte == twoByte_) return;
    out_ += twoByte ? "\x1B$B" : "\x1B(B";
    twoByte_ = twoByte;
  }

  std::string& out_;
  bool twoByte_ = false;
};

}  // namespace

void EncodeIso2022Jp(std::u16string_view text, std::string& out) {
  std::string sjis;
  if (HasHalfwidthKana(text)) {
    EncodeWithIconv(WidenHalfwidthKana(text), Charset::kCp932, sjis);
  } else {
    EncodeWithIconv(text, Charset::kCp932, sjis);
  }
  out.reserve(out.size() + sjis.size() + sjis.size() / 4);
  JisWriter(out).Write(sjis);
}

}  // namespace quillet::codepage
