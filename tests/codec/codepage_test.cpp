#include "codec/codepage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "codec/codepage_internal.h"
#include "util/text.h"

namespace quillet {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// Japanese text with the characters whose mappings differ between converters: wave dash,
// full-width minus, parallel, not sign, NEC row 13, an IBM extension kanji, a small roman
// numeral, and the backslash that Shift_JIS fonts draw as a yen sign.
const std::u16string kJapanese =
    u"日本語のテキスト、カタカナ。ＡＢＣ abc\\ ～－∥￢①№髙﨑ⅰ\r\n二行目";

std::u16string Units(std::initializer_list<char16_t> units) { return std::u16string(units); }

TEST(CodePageTest, JapaneseRoundTripsThroughEveryOutputCodePage) {
  for (const int codePage : {932, 50220, 20932, 65001, 1200}) {
    EXPECT_EQ(DecodeBytes(EncodeText(kJapanese, codePage), codePage), kJapanese) << codePage;
  }
}

struct EncodeCase {
  std::u16string text;
  int codePage;
  std::string bytes;
};

TEST(CodePageTest, EncodesAsWindowsCodePages) {
  const EncodeCase cases[] = {
      {u"～－∥￢①", 932, "\x81\x60\x81\x7C\x81\x61\x81\xCA\x87\x40"},
      {u"髙ｱ\\", 932, "\xFB\xFC\xB1\\"},
      {u"¥", 932, "\\"},  // one way: Shift_JIS has no separate yen sign
      {u"〜", 932, "\x81\x60"},
      {u"～ｱ", 20932, "\xA1\xC1\x8E\xB1"},
      {u"～", 50220, "\x1B$B!A\x1B(B"},
      {u"ぁ", 50220, "\x1B$B$!\x1B(B"},  // Shift_JIS 829F: a trail byte of 0x9F
      // IBM extensions are written as their NEC-selected duplicates.
      {u"髙ⅰ", 50220, "\x1B$B|b|q\x1B(B"},
      {u"日本\r\n", 50220, "\x1B$BF|K\\\x1B(B\r\n"},
      {u"abc\r\n", 932, "abc\r\n"},
      {u"abc\r\n", 50220, "abc\r\n"},
      {u"abc\r\n", 20932, "abc\r\n"},
      {u"abc\r\n", 65001, "\xEF\xBB\xBF" "abc\r\n"},
      {u"abc\r\n", 1200, std::string("\xFF\xFE" "a\0b\0c\0\r\0\n\0", 12)},
      {u"", 65001, "\xEF\xBB\xBF"},
      {u"", 50220, ""},
      {u"日", 4711, "\x93\xFA"},  // not an output code page: Shift_JIS
  };
  for (const EncodeCase& c : cases) {
    EXPECT_EQ(EncodeText(c.text, c.codePage), c.bytes) << c.codePage;
  }
}

TEST(CodePageTest, UnencodableCharactersBecomeQuestionMarks) {
  const std::u16string text = u"a😀bé\u0E01c";
  EXPECT_EQ(EncodeText(text, 932), "a?b??c");
  EXPECT_EQ(EncodeText(text, 50220), "a?b??c");
  // User-defined characters have no place in ISO-2022-JP.
  EXPECT_EQ(EncodeText(u"\uE000", 50220), "?");
}

// The typographic characters the Japanese code pages lack are written as plain stand-ins
// there; the Unicode forms keep them.
TEST(CodePageTest, JapaneseCodePagesWriteStandInsForTypography) {
  const std::u16string text = u"a\u00A0b\u2002c\u2003d\u00A9\u00AE\u2013\u2014\u2015";
  EXPECT_EQ(EncodeText(text, 932), "a b c\x81\x40" "d(c)(R)-\x81\x7C\x81\x5C");
  EXPECT_EQ(EncodeText(text, 20932), "a b c\xA1\xA1" "d(c)(R)-\xA1\xDD\xA1\xBD");
  EXPECT_EQ(DecodeBytes(EncodeText(text, 50220), 50220), u"a b c\u3000d(c)(R)-\uFF0D\u2015");
  EXPECT_EQ(DecodeBytes(EncodeText(text, 65001), 65001), text);
  EXPECT_EQ(DecodeBytes(EncodeText(text, 1200), 1200), text);
  // A stand-in at every position of a longer text, which is searched eight units at a time.
  for (size_t at = 0; at <= 24; ++at) {
    std::u16string withMark = u"日本語のテキストと英語 text の見本です。とても短い";
    std::u16string withStandIn = withMark;
    withMark.insert(at, u"\u00AE");
    withStandIn.insert(at, u"(R)");
    EXPECT_EQ(EncodeText(withMark, 932), EncodeText(withStandIn, 932)) << at;
  }
}

TEST(CodePageTest, LoneSurrogates) {
  const std::u16string lone = Units({u'a', 0xD800, u'b', 0xDC00, u'c', 0xD83D});
  EXPECT_EQ(EncodeText(lone, 932), "a?b?c?");
  EXPECT_EQ(EncodeText(lone, 50220), "a?b?c?");
  EXPECT_EQ(EncodeText(lone, 20932), "a?b?c?");
  EXPECT_EQ(EncodeText(lone, 65001),
            "\xEF\xBB\xBF" "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD");
  EXPECT_EQ(EncodeText(lone, 1200),
            std::string("\xFF\xFE" "a\0\x00\xD8" "b\0\x00\xDC" "c\0\x3D\xD8", 14));
  EXPECT_EQ(DecodeBytes(EncodeText(lone, 1200), 1200), lone);
}

TEST(CodePageTest, HalfwidthKanaWidenForIso2022Jp) {
  const struct {
    std::u16string text;
    std::u16string written;
  } cases[] = {
      {u"ｱｲｳ｡｢｣､･ｰ", u"アイウ。「」、・ー"},
      {u"ｶﾞｷﾞﾄﾞﾊﾞﾎﾟｳﾞ", u"ガギドバポヴ"},
      {u"ｯﾞｱﾞﾏﾟﾞ", u"ッ゛ア゛マ゜゛"},  // marks that do not combine stay apart
      {u"ｶﾞﾞ", u"ガ゛"},
      {u"ﾊ", u"ハ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeBytes(EncodeText(c.text, 50220), 50220), c.written);
  }
  EXPECT_EQ(EncodeText(u"ｱ", 50220), "\x1B$B%\"\x1B(B");
}

struct DecodeCase {
  std::string bytes;
  int codePage;
  std::u16string text;
};

TEST(CodePageTest, DecodesAndReplacesInvalidBytes) {
  const DecodeCase cases[] = {
      {"\x81\x60\x5C\x7E\xB1", 932, u"～\\~ｱ"},
      {"a\x81 b", 932, u"a\uFFFD b"},           // bad trail byte survives
      {"\x85\x40x", 932, u"\uFFFDx"},           // well-formed but unmapped pair
      {"\x80\xA0\xFD\xFF", 932, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"ab\x82", 932, u"ab\uFFFD"},             // cut short at the end
      {"\x93\xFA", 4711, u"日"},                 // unknown code page: Shift_JIS
      {"\xA1\xC1\x8E\xB1\x8F\xF3\xF3", 20932, u"～ｱⅰ"},
      {"\xA4\x20\xA4", 20932, u"\uFFFD \uFFFD"},
      {"a\x8F\xA1", 20932, u"a\uFFFD"},
      {"a\xE6\x97", 65001, u"a\uFFFD"},
      {"\xE6\x97z", 65001, u"\uFFFDz"},
      {"\xC0\xAF\xED\xA0\x80", 65001, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xF0\x9F\x98\x80\xF4\x90\x80\x80", 65001, u"😀\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "a", 65001, u"\uFEFF" "a"},  // only one mark is dropped
      {std::string("\xFF\xFE" "a\0b", 5), 1200, u"a\uFFFD"},
      {std::string("\xFE\xFF\0a\x30\x42", 6), 1201, u"aあ"},
      {std::string("\0a", 2), 1200, u"\u6100"},
      {"a\x80", 20127, u"a\uFFFD"},
      {"\x80\xE9\x81", 1252, u"€é\uFFFD"},
      {"a+ZeVnLIqe-~\\", 65000, u"a日本語~\\"},
      {"+-1 + 2", 65000, u"+1  2"},
      {"a+b-c+AGE", 65000, u"aca"},            // partial bits are dropped
      {"\x1B$B!A\x1B(B", 50220, u"～"},
      {"\x1B$@$\"\x1B(J\\", 50220, u"あ\\"},
      {"\x1B$B$\"\r\n$$\x1B(B", 50220, u"あ\r\nい"},
      {"\x1B$B-!|b\x1B(B", 50220, u"①髙"},
      {"\x1B(I1\x1B(Bx\x0E" "2\x0Fy", 50220, u"ｱxｲy"},
      {"\x1B(I!_\x1B(B", 50220, u"｡ﾟ"},        // the first and the last kana byte
      {"\x1B$B$\x1B(B", 50220, u"\uFFFD"},     // half a pair
      {"\x1B$B\x80$\"\x1B(B", 50220, u"\uFFFDあ"},
      {"\x1B$(D0!\x1B(B.", 50220, u"\uFFFD."},  // JIS X 0212 is not decoded
      {"\x1B[0m", 50220, u"\x1B[0m"},
      {"\x1B(B\x82\xA0", 50220, u"あ"},         // 8-bit bytes are read as Shift_JIS
      {"\x82\x1B$B$\"\x1B(B", 50220, u"\uFFFDあ"},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(DecodeBytes(c.bytes, c.codePage), c.text)
        << c.codePage << " " << testing::PrintToString(c.bytes);
  }
}

// Every character of JIS X 0208 and of the NEC and IBM extensions, found through the CP932
// decoder, goes through ISO-2022-JP and back: JIS X 0208 between ESC $ B and ESC ( B, two
// bytes of 0x21..0x7E each. The IBM extensions come back as the same characters through
// their NEC-selected duplicates.
TEST(CodePageTest, Iso2022JpRoundTripsEveryJisAndExtensionCharacter) {
  size_t characters = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    const bool userDefined = lead >= 0xF0 && lead <= 0xF9;
    if ((lead >= 0xA0 && lead <= 0xDF) || userDefined) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string pair{char(lead), char(trail)};
      const std::u16string text = DecodeBytes(pair, 932);
      if (text.size() != 1 || text[0] == kReplacement) continue;
      ++characters;
      const std::string jis = EncodeText(text, 50220);
      ASSERT_EQ(jis.size(), 8u) << std::hex << lead << trail;
      EXPECT_EQ(jis.substr(0, 3), "\x1B$B") << std::hex << lead << trail;
      EXPECT_EQ(jis.substr(5), "\x1B(B") << std::hex << lead << trail;
      for (const char byte : jis.substr(3, 2)) {
        EXPECT_TRUE(byte >= 0x21 && byte <= 0x7E) << std::hex << lead << trail;
      }
      EXPECT_EQ(DecodeBytes(jis, 50220), text) << std::hex << lead << trail;
    }
  }
  EXPECT_GT(characters, 7000u);  // 6879 of JIS X 0208, 83 of NEC row 13, 388 IBM, less duplicates
}

TEST(CodePageTest, DefaultDecodingFollowsByteOrderMark) {
  EXPECT_EQ(DecodeDefault("\xEF\xBB\xBF\xE6\x97\xA5"), u"日");
  EXPECT_EQ(DecodeDefault(std::string("\xFF\xFE\xE5\x65", 4)), u"日");
  EXPECT_EQ(DecodeDefault(std::string("\xFE\xFF\x65\xE5", 4)), u"日");
  EXPECT_EQ(DecodeDefault("\x93\xFA"), u"日");
  EXPECT_EQ(DecodeDefault(""), u"");
}

TEST(CodePageTest, OneBadByteInALargeBufferReplacesOneCharacter) {
  std::u16string half;
  for (int i = 0; i < 5000; ++i) half += u"漢字とかなの混じった文 line ";
  // The only "Q" marks the byte to spoil; 0xFF pairs with no following byte.
  const std::u16string text = half + u"Q" + half;
  std::u16string expected = text;
  expected[half.size()] = kReplacement;
  for (const int codePage : {932, 20932, 50220, 65001}) {
    std::string bytes = EncodeText(text, codePage);
    bytes[bytes.find('Q')] = '\xFF';
    EXPECT_TRUE(DecodeBytes(bytes, codePage) == expected) << codePage;
  }
}

// After a rejected character iconv is given the input in short slices that grow again; the
// result must be that of each character converted on its own, wherever the slices fall
// (through characters of several bytes and surrogate pairs).
TEST(CodePageTest, IconvInSlicesGivesEachCharactersConversion) {
  using codepage::Charset;
  // Mostly characters every Japanese charset holds, with now and then one it rejects, so
  // that the slices grow long enough to end inside characters.
  const std::u16string held[] = {u"a", u"かな", u"漢", u"～", u"\U00020B9F"};
  const std::u16string rejected[] = {u"한", u"\U0001F600", u"\U000E0041", std::u16string(1, u'\xD800')};
  for (const auto charset : {Charset::kCp932, Charset::kEucJpMs, Charset::kWindows1252}) {
    std::mt19937 random(20932);
    std::u16string text, decodedOneByOne;
    std::string encodedOneByOne, bytes;
    while (text.size() < 50000) {
      const bool reject = random() % 40 == 0;
      const std::u16string& piece = reject ? rejected[random() % std::size(rejected)] : held[random() % std::size(held)];
      text += piece;
      std::string pieceBytes;
      codepage::EncodeThroughIconv(piece, charset, pieceBytes);
      encodedOneByOne += pieceBytes;
      // In the bytes, rejected characters become a byte that decodes on its own to U+FFFD.
      if (reject) pieceBytes = charset == Charset::kWindows1252 ? "\x81" : "\xFF";
      bytes += pieceBytes;
      codepage::DecodeThroughIconv(pieceBytes, charset, decodedOneByOne);
    }
    std::string encoded;
    codepage::EncodeThroughIconv(text, charset, encoded);
    EXPECT_TRUE(encoded == encodedOneByOne) << static_cast<int>(charset);
    std::u16string decoded;
    codepage::DecodeThroughIconv(bytes, charset, decoded);
    EXPECT_TRUE(decoded == decodedOneByOne) << static_cast<int>(charset);
  }
}

// ASCII alone is converted without iconv: each charset must read and write it as it is.
TEST(CodePageTest, IconvCharsetsKeepAscii) {
  std::string bytes;
  for (int byte = 0; byte < 0x80; ++byte) bytes += static_cast<char>(byte);
  const std::u16string text(bytes.begin(), bytes.end());
  for (const auto charset : {codepage::Charset::kCp932, codepage::Charset::kEucJpMs, codepage::Charset::kWindows1252}) {
    std::u16string decoded;
    codepage::DecodeThroughIconv(bytes, charset, decoded);
    EXPECT_EQ(decoded, text) << static_cast<int>(charset);
    std::string encoded;
    codepage::EncodeThroughIconv(text, charset, encoded);
    EXPECT_EQ(encoded, bytes) << static_cast<int>(charset);
  }
}

// Large CP932 texts convert through tables read from iconv; they must say exactly what iconv
// says, replacements included, for every byte pair and every unit.
TEST(CodePageTest, Cp932TablesGiveIconvsResults) {
  std::string bytes;
  for (int lead = 0; lead < 256; ++lead) {
    for (int trail = 0; trail < 256; ++trail) {
      bytes += static_cast<char>(lead);
      bytes += static_cast<char>(trail);
      if (trail % 7 == 0) bytes += "ascii";  // realigns pairs that iconv split
    }
  }
  std::mt19937 random(932);
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(random() & 0xFF);
  std::u16string byTables, byIconv;
  ASSERT_TRUE(codepage::DecodeCp932ByTables(bytes, byTables));
  codepage::DecodeThroughIconv(bytes, codepage::Charset::kCp932, byIconv);
  EXPECT_TRUE(byTables == byIconv);

  std::u16string text;
  for (int unit = 1; unit < 0x10000; ++unit) {
    text += static_cast<char16_t>(unit);
    if (unit % 5 == 0) text += u"plain text";
  }
  // Pairs, lone halves and tag characters, which iconv drops rather than replaces.
  text += u"\U0001F600x\U000E0041y\U000E007F";
  text += std::u16string{0xD800, u'z', 0xDC00, 0xDBFF, 0xDBFF, 0xDFFF};
  std::string encodedByTable, encodedByIconv;
  ASSERT_TRUE(codepage::EncodeCp932ByTable(text, encodedByTable));
  codepage::EncodeThroughIconv(text, codepage::Charset::kCp932, encodedByIconv);
  EXPECT_TRUE(encodedByTable == encodedByIconv);
}

TEST(CodePageTest, OutputCodePages) {
  for (const int codePage : {932, 50220, 20932, 65001, 1200}) {
    EXPECT_TRUE(IsOutputCodePage(codePage)) << codePage;
  }
  for (const int codePage : {0, 1201, 65000, 1252, 20127, 50221}) {
    EXPECT_FALSE(IsOutputCodePage(codePage)) << codePage;
  }
}

}  // namespace
}  // namespace quillet
