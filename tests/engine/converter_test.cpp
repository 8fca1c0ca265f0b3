#include "engine/converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "engine/line_source.h"
#include "layout/display_width.h"
#include "markdown/markdown.h"
#include "util/utf.h"

namespace quillet {
namespace {

TEST(DisplayWidth, CountsShiftJisBytes) {
  const std::pair<Text, int> cases[] = {
      {u"", 0},
      {u"abc", 3},
      {u"\u0080", 1},            // still one byte in the code page
      {u"\u00E9\u00FF", 4},      // Latin-1 letters take two
      // Characters with stand-ins take the columns of what Shift_JIS output holds instead.
      {u"\u00A0\u2002\u2013", 3},
      {u"\u00A9\u00AE", 6},
      {u"\u2003\u2014\u2015", 6},
      {u"日本", 4},
      {u"ｱｲｳ\uFF9F", 4},         // half-width katakana
      {u"\uFF60\uFFA0", 4},      // just outside that range
      {u"\uF8F0\uF8F3\uF8F4", 4},
      {u"\U0001F600", 2},        // a surrogate pair is one wide character
      {u"\xD83D" u"a", 3},       // a lone surrogate counts as unencodable
  };
  for (const auto& [text, width] : cases) EXPECT_EQ(DisplayWidth(text), width) << ToUtf8(text);
}

// Long texts are counted eight code units at a time: every kind of character at every
// position, surrogate pairs across the block edges included, against a plain count.
TEST(DisplayWidth, LongTextsCountAsCharacterByCharacter) {
  const char16_t kinds[] = {u'a',   0x80,   0x81,   u'日',  0xFF61, 0xFF9F, 0xFFA0, 0xF8F0,
                            0xF8F3, 0xF8F4, 0xD83D, 0xDE00, 0xA0,   0xA9,   0x2003, 0x2015};
  auto reference = [](const Text& text) {
    int width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
      if (pair) ++i;
      const bool narrow = !pair && (c <= 0x80 || (c >= 0xFF61 && c <= 0xFF9F) || (c >= 0xF8F0 && c <= 0xF8F3));
      width += c == 0xA0 ? 1 : c == 0xA9 ? 3 : narrow ? 1 : 2;
    }
    return width;
  };
  unsigned seed = 7;
  for (int round = 0; round < 2000; ++round) {
    Text text;
    const size_t size = round % 40;
    for (size_t i = 0; i < size; ++i) {
      seed = seed * 1103515245 + 12345;
      text += kinds[(seed >> 16) % std::size(kinds)];
    }
    ASSERT_EQ(DisplayWidth(text), reference(text)) << round;
  }
}

TEST(MarkdownBlockLine, TellsBlockLinesFromOrdinaryOnes) {
  for (const char16_t* line : {u"# Title", u"###### six", u"* item", u"  - item", u"+ x", u"12. step", u"```",
                               u"```cpp", u"\t* tab"})
    EXPECT_TRUE(IsMarkdownBlockLine(line)) << ToUtf8(line);
  for (const char16_t* line : {u"#Intro", u"#", u"-", u"1.", u" # x", u"####### seven", u"* ", u"text", u"",
                               u"`` two", u"1.5 x", u"\xD83D"})
    EXPECT_FALSE(IsMarkdownBlockLine(line)) << ToUtf8(line);
}

Converter WithDefaults() {
  Converter cv;
  static_cast<ConvertSettings&>(cv) = WindowDefaultSettings();
  return cv;
}

TEST(ConvertDocument, AppendsToOutputLeftByEarlierDocuments) {
  Converter cv = WithDefaults();
  cv.OutLines = {u"earlier", u"", u""};
  cv.SourceLines = {u"<title>T&amp;T</title>text"};
  cv.ConvertDocument();
  EXPECT_EQ(cv.OutLines, (StringList{u"earlier", u"", u"", u"text"}));
  EXPECT_EQ(cv.Title, u"T&T");
  EXPECT_EQ(cv.Run.DocStart, 3u);
}

TEST(ConvertDocument, ClearsLastError) {
  Converter cv = WithDefaults();
  cv.LastError = u"old";
  cv.ConvertDocument();
  EXPECT_TRUE(cv.LastError.empty());
}

// Malformed documents of every kind: each run must finish, keep the blank-line limit, and give
// the same output when the same converter converts the same (freshly loaded) document again.
Text RandomDocument(std::mt19937& rng) {
  static const char16_t* const kPieces[] = {
      u"<", u">", u"</", u"<!--", u"-->", u"<script>", u"</script>", u"<style>", u"<p>", u"</p>", u"<br>",
      u"<pre>", u"</pre>", u"<xmp>", u"</xmp>", u"<div align=center>", u"</div>", u"<center>", u"</center>",
      u"<h1>", u"</h1>", u"<ul>", u"<ol start=99999999999 type=IIIII>", u"<li>", u"</ul>", u"</ol>",
      u"<dl>", u"<dt>", u"<dd>", u"</dl>", u"<table>", u"<tr>", u"<td>", u"<th>", u"</table>",
      u"<caption>", u"<a href=\"http://x/\">", u"<a href=page.html#f>", u"</a>", u"<img src=a alt=b>",
      u"<b>", u"</b>", u"<i>", u"<s>", u"</s>", u"<blockquote>", u"</blockquote>", u"<hr width=50%>",
      u"<hr width=-5%>", u"<head>", u"</head>", u"<title>", u"</title>", u"<base href=//x>",
      u"<meta name=description content=d>", u"&amp;", u"&#55357;", u"&#99999999999;", u"&nbsp;", u"&",
      u"text", u"日本語", u" ", u"  ", u"\t", u"\n", u"\n\n\n", u"\r", u"\0", u"\xD800", u"< b", u"=\"",
      u"<section>", u"<nav>", u"<article>", u"<div class=ad>",
      u"<code>", u"</code>", u"<kbd>", u"</tt>", u"<td colspan=3>", u"`", u"*", u"_", u"[", u"]", u"\\",
      u"# ", u"- ", u"1. ", u"|", u"<em>", u"</em>",
  };
  std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> length(0, 400);
  Text doc;
  for (int n = length(rng); n > 0; --n) doc += kPieces[pick(rng)];
  return doc;
}

TEST(ConvertDocument, SurvivesMalformedDocuments) {
  std::mt19937 rng(20261215);
  for (int round = 0; round < 400; ++round) {
    Converter cv = WithDefaults();
    cv.Markdown = round % 3 == 0;
    cv.ForceCr = round % 2 == 0;
    cv.LineWidth = 1 + round % 40;
    cv.BlankLnLimit = round % 4;
    cv.InsertLink = cv.UseAltStr = cv.AddImgSrc = round % 5 == 0;
    cv.InsHrSct = cv.InsHrNav = round % 7 == 0;
    cv.DelBlkCls = round % 6 == 0 ? u"ad;" : u"";
    cv.MdTable = round % 2 == 1;
    if (round % 9 == 0) cv.C_BraStr = cv.C_KetStr = u"`";
    if (round % 9 == 3) cv.UlMarkStr = u"* ";
    cv.SourceLines = SplitLines(RandomDocument(rng));
    cv.ConvertDocument();
    StringList first = cv.OutLines;
    // Code between Markdown fences keeps its empty lines as they are.
    int run = 0;
    FenceTracker fences;
    for (const Text& line : first) {
      const bool code = cv.Markdown && fences.Next(line);
      run = line.empty() && !code ? run + 1 : 0;
      ASSERT_LE(run, cv.BlankLnLimit) << "round " << round;
    }
    cv.OutLines.clear();
    cv.SiteRoot = cv.UrlScheme = cv.BaseUrl = u"";  // BASE changed them; the loader resets them
    cv.ConvertDocument();
    ASSERT_EQ(cv.OutLines, first) << "round " << round;
  }
}

// The job lets the converter free the source lines as it goes; the output must not change,
// for a small document and for a large one, which is prepared on a second thread.
TEST(ConvertDocument, GivingBackTheSourceLinesKeepsTheOutput) {
  std::mt19937 rng(20261216);
  for (const size_t units : {size_t{2000}, size_t{600'000}}) {
    Text doc;
    while (doc.size() < units) doc += RandomDocument(rng);
    Converter kept = WithDefaults();
    kept.DelBlkCls = u"ad";
    kept.SourceLines = SplitLines(doc);
    Converter givenBack = kept;
    kept.ConvertDocument();
    givenBack.ConvertDocument(nullptr, Converter::SourceLinesAfter::kGivenBack);
    EXPECT_TRUE(givenBack.OutLines == kept.OutLines) << units;
    EXPECT_EQ(givenBack.Title, kept.Title);
    EXPECT_TRUE(givenBack.SourceLines.empty());
    EXPECT_FALSE(kept.SourceLines.empty());
  }
}

// Lines that come from a source while they are converted give the output of the same lines
// decoded before.
TEST(ConvertDocument, LinesFromASourceGiveTheSameOutput) {
  class Source final : public LineSource {
   public:
    explicit Source(StringList lines) : lines_(std::move(lines)) {}
    bool NextLines(LineBlock& lines) override {
      if (next_ == lines_.size()) return false;
      for (const size_t end = std::min(lines_.size(), next_ + 3); next_ < end; ++next_) lines.AddLine(lines_[next_]);
      return true;
    }
    size_t MostLines() const override { return lines_.size(); }

   private:
    StringList lines_;
    size_t next_ = 0;
  };
  std::mt19937 rng(20261217);
  Text doc;
  while (doc.size() < 300'000) doc += RandomDocument(rng);
  Converter fromLines = WithDefaults();
  fromLines.SourceLines = SplitLines(doc);
  Converter fromSource = WithDefaults();
  fromSource.SourceStream = std::make_shared<Source>(fromLines.SourceLines);
  fromLines.ConvertDocument();
  fromSource.ConvertDocument(nullptr, Converter::SourceLinesAfter::kGivenBack);
  EXPECT_TRUE(fromSource.OutLines == fromLines.OutLines);
  EXPECT_EQ(fromSource.Title, fromLines.Title);
  EXPECT_EQ(fromSource.SourceStream, nullptr);
}

TEST(ConvertDocument, HandlesHugeLinesInLinearTime) {
  Converter cv = WithDefaults();
  cv.ForceCr = true;
  cv.SourceLines = {Text(2'000'000, u'x'), Text(200'000, u'<'), Text(200'000, u'>'), u"<" + Text(200'000, u' ')};
  cv.ConvertDocument();
  ASSERT_GE(cv.OutLines.size(), 2'000'000u / 80);
  EXPECT_EQ(cv.OutLines.front(), Text(80, u'x'));
}

}  // namespace
}  // namespace quillet
