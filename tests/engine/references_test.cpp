/*
 * Checks the decoding of HTML character references against tables of expected texts and, on random
 * input, against a second, slower implementation. That model turns names into numeric references,
 * decodes the numbers and replaces "&amp;" last, so its order of passes settles what happens when
 * one pass's output completes a reference for the next. The model and the random text generator
 * both draw their names from kNameTable, which is filled from entities.inc. The Markdown flag
 * decides whether "&lt;" and "&gt;" are decoded.
 */
#include "engine/references.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/converter.h"
#include "util/utf.h"

namespace quillet {
namespace {

struct Case {
  Text input;
  Text expected;
  bool markdown;
};

std::string Describe(const Case& c) { return ToUtf8(c.input) + (c.markdown ? " (Markdown)" : ""); }

// The output code page plays no part: the Japanese ones get their stand-ins when the text
// is encoded, for references and literal characters alike (codec tests).
TEST(DecodeEntities, TypographicReferencesGiveTheirCharacters) {
  const Case cases[] = {
      {u"a&nbsp;b&#160;c&#xA0;d&#0160;", u"a\u00A0b\u00A0c\u00A0d\u00A0", false},
      {u"&copy; 2020 &reg;&#174;", u"\u00A9 2020 \u00AE\u00AE", false},
      {u"&ndash;&mdash;&ensp;&emsp;&#8212;", u"\u2013\u2014\u2002\u2003\u2014", true},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeEntities(c.input, c.markdown), c.expected) << Describe(c);
}

// Names are case-sensitive and need their semicolon; an unknown or unfinished one stays as
// written. "&amp;" is decoded once, so "&amp;lt;" ends as the text "&lt;" and does not go on to
// become "<". With the Markdown flag "&lt;" stays, yet "&#60;" still gives "<".
TEST(DecodeEntities, NamedReferences) {
  const Case cases[] = {
      {u"&Alpha;&alpha;&euro;&quot;&yuml;&thetasym;&sup2;", u"\u0391\u03B1\u20AC\"\u00FF\u03D1\u00B2", false},
      {u"&NBSP; &nbsp &AMP; &foo; &; &nbsp ;", u"&NBSP; &nbsp &AMP; &foo; &; &nbsp ;", false},
      {u"&lt;b&gt;", u"<b>", false},
      {u"&lt;b&gt;", u"&lt;b&gt;", true},
      {u"&#60;&#62;", u"<>", true},
      {u"&amp;lt;", u"&lt;", false},
      {u"&amp;amp;", u"&amp;", false},
      {u"&amp;nbsp;", u"&nbsp;", false},
      {u"&&amp;&", u"&&&", false},
      {u"&&nbsp;;", u"&\u00A0;", false},
      {u"&thetasyms;", u"&thetasyms;", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeEntities(c.input, c.markdown), c.expected) << Describe(c);
}

// Hexadecimal may be marked by "x", "X", "$" or "0x", and a plus sign or leading space is
// accepted. A closed reference whose value is unusable gives "?", while one without its semicolon
// stays as text.
TEST(DecodeEntities, NumericReferences) {
  const Case cases[] = {
      {u"&#x41;&#X41;&#$41;&#65;&#+65;&# 65;&#0x41;", u"AAAAAAA", false},
      {u"&#38;amp;", u"&", false},
      {u"&#38;#60;", u"&#60;", false},  // the inserted "&" is not read again
      {u"&#10;|&#0;|&#31;|&#65535;|&#1114112;|&#x110000;|&#;|&#abc;|&#-65;", u"?|?|?|?|?|?|?|?|?", false},
      // Beyond U+FFFF a reference gives its surrogate pair, up to U+10FFFF.
      {u"&#65536;|&#128512;|&#x1F600;|&#x10FFFF;|&#+128512;", u"\U00010000|\U0001F600|\U0001F600|\U0010FFFF|\U0001F600", false},
      {u"&#6a;|&#x4g;|&#65 ;", u"?|?|?", false},  // not wholly a number
      {u"&#32;&#65534;", u" \uFFFE", false},
      {u"&#55357;", Text(1, char16_t(0xD83D)), false},
      {u"&#12 abc;", u"?", false},
      {u"&#12 &amp;", u"&#12 &", false},
      {u"&#99999999999999999999;", u"?", false},
      {u"&#65", u"&#65", false},
      {u"&# ;", u"?", false},
      {u"&&#65;&#", u"&A&#", false},
      {u"#65; a;b #", u"#65; a;b #", false},
      {u"", u"", false},
      // One pass's result read by a later one: "&amp;" made up from decoded characters.
      {u"&a&#109;p;|&#38;&#97;mp;|&am&#112;&#59;|&a&# 109;p;", u"&|&|&|&", false},
      {u"&amp;am&#112;&#59;", u"&amp;", false},  // the "&" the last pass made is not read again
      {u"&#1&#160;;|&#1&nbsp;;|&&copy;", u"&#1\u00A0;|&#1\u00A0;|&\u00A9", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeEntities(c.input, c.markdown), c.expected) << Describe(c);
}

TEST(DecodeEntities, ConverterOverloadReadsItsSettings) {
  Converter cv;
  cv.Markdown = true;
  cv.OutputCodePage = 932;
  EXPECT_EQ(DecodeEntities(cv, u"&lt;&copy;"), u"&lt;©");
  cv.Markdown = false;
  EXPECT_EQ(DecodeEntities(cv, u"&lt;&copy;"), u"<©");
}

// The decoding written the slow, obvious way: each table row applied over the whole text in
// list order, then the numeric pass with deletion and insertion in place.
struct NamedRow {
  // Held without "&" and ";", which the code using a row adds itself.
  std::u16string_view name;
  int codePoint;
};

constexpr NamedRow kNameTable[] = {
#include "engine/entities.inc"
};

// Builds "search, tab, replacement" rows such as "&copy;\t&#169;". Mapping names to numeric
// references rather than to characters leaves the final decoding to the numeric pass alone. In
// Markdown the "&lt;" and "&gt;" rows are left out, so those two pass through unchanged.
std::vector<Text> MakeReferenceRows(bool markdown) {
  std::vector<Text> rows;
  if (!markdown) rows = {u"&lt;\t&#60;", u"&gt;\t&#62;"};
  for (const NamedRow& row : kNameTable) {
    std::string number = std::to_string(row.codePoint);
    rows.push_back(u"&" + Text(row.name) + u";\t&#" + Text(number.begin(), number.end()) + u";");
  }
  return rows;
}

// Both lists are built on the first call and then reused, since the random test may ask for them
// up to 12,000 times.
const std::vector<Text>& ReferenceRows(bool markdown) {
  static const std::vector<Text> plain = MakeReferenceRows(false), withMarkdown = MakeReferenceRows(true);
  return markdown ? withMarkdown : plain;
}

// The UTF-16 code units of a numeric reference's value.
Text CharacterOf(int n) {
  // Failed parses arrive here as 0, so they share the "?" of control characters and of values out
  // of range.
  if (n < 32 || n == 0xFFFF || n > 0x10FFFF) return u"?";
  if (n < 0x10000) return Text(1, char16_t(n));
  // For 0x1F600 the offset is 0xF600: its upper bits 0x3D give 0xD83D and its lower ten bits 0x200
  // give 0xDE00.
  return {char16_t(0xD800 + ((n - 0x10000) >> 10)), char16_t(0xDC00 + ((n - 0x10000) & 0x3FF))};
}

Text ReferenceDecode(Text t, bool markdown) {
  if (t.find(u'&') == Text::npos) return t;
  t = ApplyPairs(t, ReferenceRows(markdown));
  if (t.find(u'&') != Text::npos) {
    // State 0 is outside a reference, 1 is just after "&", and 2 is inside "&#" waiting for ";".
    // An "&" restarts at 1 from any state, which is why "&#1&#160;;" keeps "&#1" as text and
    // decodes only the second reference.
    int state = 0;
    size_t start = 0;
    for (size_t i = 1; i <= t.size(); ++i) {
      char16_t c = t[i - 1];
      if (c == u'&') {
        state = 1;
      } else if (state == 1) {
        // Positions count from 1 here, so start is the first character after "#". In "&#65;" it
        // becomes 3, and the ";" is met at i = 5.
        if (c == u'#') start = i + 1;
        state = c == u'#' ? 2 : 0;
      } else if (state == 2 && c == u';') {
        int n = 0;
        if (!ParseInt(Text(t, start - 1, i - start), n)) n = 0;
        // Removes the whole reference from "&" to ";": for "&#65;" that is 5 characters from index
        // 0.
        t.erase(start - 3, i - start + 3);
        const Text character = CharacterOf(n);
        t.insert(start - 3, character);
        // Leaves i on the last inserted unit, so the loop goes on after it. An "&" made from
        // "&#38;" therefore starts no new reference, and "&#38;#60;" ends as "&#60;".
        i = start - 3 + character.size();
        state = 0;
      }
    }
  }
  // Comes last so that an "&amp;" completed by the numeric pass, as in "&a&#109;p;", is decoded
  // too.
  return ReplaceAll(t, u"&amp;", u"&");
}

// Joins 0 to 24 parts: about half come from the pieces above all, three in ten are table names,
// and the rest are digit runs. Parts meet without separators, so references get cut short, nested
// or completed by their neighbours.
Text RandomText(std::mt19937& random) {
  static const std::vector<Text> pieces = {
      u"&",     u"&amp",  u"&amp;", u"&amp;lt;", u"&#",   u"&#x", u"&#;", u"&nbsp", u"&Alpha;", u"&#38;amp;",
      u"&lt;",  u"&gt;",  u";",     u"#",        u"x",    u"$",   u" ",   u"-",     u"+",       u"a",
      u"&#160;", u"&#8212;", u"&#169", u"日本",  u"0x",   u"&#x263A;", u"&#55357;",
      // Pieces that let one pass's result meet another's: characters of "&amp;" made by
      // numeric references, plain-text replacements inside an unfinished number, numbers
      // cut short, and names at and beyond the longest length.
      u"m",     u"p",     u"am",    u"mp;",      u"&#97;", u"&#109;", u"&#112;", u"&#59;", u"&#38;", u"&#x26;",
      u"&#1",   u"&#12 ", u"&copy;", u"&reg;",   u"&ensp;", u"&emsp;", u"&ndash;", u"&#0160;", u"&#174;",
      u"&#8195;", u"&thetasym;", u"&thetasymx;", u"&#x;", u"&#-65;", u"&#99999999999;", u"&#+97;",
      u"&# 109;", u"&#x70;", u"&#0112;", u"&#x3B;", u"&#xFFFFFFF;", u"&#X2014;",
  };
  std::uniform_int_distribution<int> length(0, 24);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<size_t> name(0, std::size(kNameTable) - 1);
  std::uniform_int_distribution<int> digit(0, 9);
  Text text;
  for (int n = length(random); n > 0; --n) {
    int k = kind(random);
    if (k < 5) {
      text += pieces[piece(random)];
    } else if (k < 8) {
      const NamedRow& row = kNameTable[name(random)];
      // One of the three name kinds drops the semicolon, leaving a reference that a later part may
      // close.
      text += u"&" + Text(row.name) + (k == 7 ? u"" : u";");
    } else {
      // Adds 1 to 6 digits, which can extend an unfinished number before them.
      for (int d = digit(random) % 6; d >= 0; --d) text += char16_t(u'0' + digit(random));
    }
  }
  return text;
}

// Fixed seeds repeat the same texts on a given standard library, and the failure message names the
// text, the mode and the seed. The in-place form is held to the same result as the copying one.
TEST(DecodeEntities, SinglePassesMatchTheRowByRowDecoding) {
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    for (int n = 0; n < 2000; ++n) {
      const Text text = RandomText(random);
      for (bool markdown : {false, true}) {
        const Text expected = ReferenceDecode(text, markdown);
        ASSERT_EQ(DecodeEntities(text, markdown), expected) << Describe({text, u"", markdown}) << " seed " << seed;
        Text inPlace = text;
        DecodeEntitiesInPlace(inPlace, markdown);
        ASSERT_EQ(inPlace, expected) << Describe({text, u"", markdown}) << " in place, seed " << seed;
      }
    }
  }
}

TEST(DecodeEntities, TableHoldsTheHtml4NamesWithoutAmpLtGt) {
  // HTML 4 defines 252 names; the three left out need their own handling. Were "amp" a row,
  // "&amp;amp;" would become "&#38;amp;" and finally "&" instead of "&amp;".
  EXPECT_EQ(std::size(kNameTable), 249u);
  for (const NamedRow& row : kNameTable) {
    EXPECT_NE(row.name, u"amp");
    EXPECT_NE(row.name, u"lt");
    EXPECT_NE(row.name, u"gt");
    // One UTF-16 unit is enough because the HTML 4 names all lie below U+10000.
    const Text expected(1, char16_t(row.codePoint));
    EXPECT_EQ(DecodeEntities(u"&" + Text(row.name) + u";", false), expected) << ToUtf8(row.name);
  }
}

}  // namespace
}  // namespace quillet
