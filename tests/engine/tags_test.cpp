/*
 * Pins down how source lines become tokens and how tags are read. CutTokens splits lines into tags
 * and texts and closes every line with the marker "</>"; JoinSplitTags then mends tags that ran
 * over a line end, and RemoveRanges and NormalizeWhiteSpace edit the resulting list. TagName and
 * TagAttr read a single tag token. Token lists hold views, so the helpers here turn them into
 * string lists for comparison, and the strings behind the views must outlive them.
 */
#include "engine/tags.h"

#include <gtest/gtest.h>

#include "engine/tokenizer.h"
#include "util/utf.h"

namespace quillet {
namespace {

// The name comes back in upper case, with non-ASCII letters such as "ä" included. A slash belongs
// to it, so "<br/>" gives "BR/" but "<br />" gives "BR"; code comparing names has to expect both.
// A token that does not start with "<" has no name.
TEST(TagName, ReadsTheElementNameUpToSpaceOrClose) {
  const std::pair<Text, Text> cases[] = {
      {u"<p align=center>", u"P"}, {u"</td>", u"/TD"},       {u"<br/>", u"BR/"},
      {u"<br />", u"BR"},          {u"<hr/>", u"HR/"},       {u"</>", u"/"},
      {u"<!DOCTYPE html>", u"!DOCTYPE"}, {u"< b", u""},      {u"<>", u""},
      {u"text", u""},              {u"<a<b>", u"A<B"},       {u"<p\talign=x>", u"P\tALIGN=X"},
      {u"<unclosed", u"UNCLOSED"}, {u"<ÄbC>", u"ÄBC"},
  };
  for (const auto& [token, name] : cases) EXPECT_EQ(TagName(token), name) << ToUtf8(token);
}

// An empty result can mean an absent attribute, an empty value, another element or an unclosed
// tag; callers cannot tell these apart. Only double quotes enclose a value: "alt='a b'" stops at
// the space and gives "'a". A closing double quote ends the value even with no space before the
// next attribute.
TEST(TagAttr, FollowsTheScannerStates) {
  struct Case {
    Text token, element, attr, value;
  };
  const Case cases[] = {
      {u"<p align=center>", u"P", u"ALIGN", u"center"},
      {u"<P ALIGN=\"Right side\">", u"P", u"align", u"Right side"},
      {u"<p align = center>", u"P", u"ALIGN", u""},    // a space before "=" loses the name
      {u"<p align= center>", u"P", u"ALIGN", u"center"},  // spaces after "=" are skipped
      {u"<img alt='a b'>", u"IMG", u"alt", u"'a"},
      {u"<div class=x", u"DIV", u"class", u""},        // never closed
      {u"<div class=\"x", u"DIV", u"class", u""},
      {u"<a href=x title=y>", u"A", u"title", u"y"},
      {u"<a href=one href=two>", u"A", u"href", u"one"},  // the first one wins
      {u"<a href=x>", u"IMG", u"href", u""},           // another element
      {u"<a x=\"1\"href=2>", u"A", u"href", u"2"},
      {u"<a href=&amp;>", u"A", u"href", u"&amp;"},    // references stay undecoded
      {u"<a href=\"\">", u"A", u"href", u""},
      {u"<meta charset=utf-8>", u"META", u"charset", u"utf-8"},
      {u"<a\thref=x>", u"A", u"href", u""},            // a tab is no separator
  };
  for (const Case& c : cases)
    EXPECT_EQ(TagAttr(c.token, c.element, c.attr), c.value) << ToUtf8(c.token) << " " << ToUtf8(c.attr);
}

TEST(InList, MatchesWholeEntriesWithoutRegardToCase) {
  EXPECT_TRUE(InList(u"H1|H2", u"h2"));
  EXPECT_FALSE(InList(u"H1|H2", u"H"));
  EXPECT_TRUE(InList(u"|H1|H2|", u"H1"));
  EXPECT_FALSE(InList(u"H1|H2", u""));
  // An empty name matches only because this list holds an empty entry between its two bars.
  EXPECT_TRUE(InList(u"H1||H2", u""));
  EXPECT_FALSE(InList(u"H1|H2", u"H1|H2|H3"));
}

StringList Tokens(std::initializer_list<const char16_t*> list) { return StringList(list.begin(), list.end()); }

StringList Texts(const std::vector<TextView>& views) { return StringList(views.begin(), views.end()); }
StringList Texts(const TokenList& tokens) { return Texts(tokens.views); }

// A token list whose tokens are views of `texts`.
TokenList ViewsOf(const StringList& texts) {
  TokenList tokens;
  // The views point into texts, so the caller must keep that list alive and unchanged while the
  // tokens are in use; a temporary would leave them dangling.
  tokens.views.assign(texts.begin(), texts.end());
  return tokens;
}

StringList WithoutRanges(const StringList& texts, TextView startMarker, TextView endMarker) {
  std::vector<TextView> views(texts.begin(), texts.end());
  RemoveRanges(views, startMarker, endMarker);
  return Texts(views);
}

// Both marker tokens go along with what lies between them, line markers included. Tags match the
// markers without regard to case.
TEST(RemoveRanges, DeletesFromStartMarkerToEndMarker) {
  EXPECT_EQ(WithoutRanges(Tokens({u"<!-- a", u"</>", u"b -->", u"</>", u"c"}), u"<!--", u"-->"),
            Tokens({u"</>", u"c"}));
  // The second range never closes, so it swallows the list to its end, "w" included.
  EXPECT_EQ(WithoutRanges(Tokens({u"x", u"<Script src=a>", u"y", u"</SCRIPT>", u"z", u"<script>",
                                  u"</script >", u"w"}),
                          u"<SCRIPT", u"</SCRIPT>"),
            Tokens({u"x", u"z"}));  // "</script >" never ends it
  // One token can both open and close a range, which is why "keep" survives. In the second range
  // the text after "-->" goes too, as whole tokens are deleted.
  EXPECT_EQ(WithoutRanges(Tokens({u"<!-- one -->", u"keep", u"<!--", u"--> text"}), u"<!--", u"-->"),
            Tokens({u"keep"}));
  // Longer names match too.
  EXPECT_EQ(WithoutRanges(Tokens({u"<scripted>", u"gone", u"</script>", u"kept"}), u"<SCRIPT", u"</SCRIPT>"),
            Tokens({u"kept"}));
  // A text token ends a range only as written.
  EXPECT_EQ(WithoutRanges(Tokens({u"<style>", u"a", u"</STYLE> text", u"b"}), u"<STYLE", u"</STYLE>"),
            Tokens({u"b"}));
}

// A trailing semicolon adds an empty last piece, but an empty input gives no pieces at all. Spaces
// around a piece are kept.
TEST(SplitSemicolonList, KeepsEmptyPiecesInOrder) {
  EXPECT_EQ(SplitSemicolonList(u"a;;b"), Tokens({u"a", u"", u"b"}));
  EXPECT_EQ(SplitSemicolonList(u"a;"), Tokens({u"a", u""}));
  EXPECT_EQ(SplitSemicolonList(u" a ; b"), Tokens({u" a ", u" b"}));
  EXPECT_TRUE(SplitSemicolonList(u"").empty());
}

TEST(CutTokens, EveryTagRunsToItsCloseAndEveryLineEndsWithTheMarker) {
  EXPECT_EQ(Texts(CutTokens(Tokens({u"a<b>c</b>"}))), Tokens({u"a", u"<b>", u"c", u"</b>", u"</>"}));
  EXPECT_EQ(Texts(CutTokens(Tokens({u""}))), Tokens({u"</>"}));
  // A ">" ends the current token even when no "<" opened it, and a "<" left open at the line end
  // still makes a token.
  EXPECT_EQ(Texts(CutTokens(Tokens({u"x>y<z"}))), Tokens({u"x>", u"y", u"<z", u"</>"}));
  EXPECT_EQ(Texts(CutTokens(Tokens({u">>"}))), Tokens({u">", u">", u"</>"}));
  EXPECT_EQ(Texts(CutTokens(Tokens({u"a<<b>"}))), Tokens({u"a", u"<<b>", u"</>"}));
  // A tag spread over two lines comes out in pieces with a marker between them, which
  // JoinSplitTags puts together.
  EXPECT_EQ(Texts(CutTokens(Tokens({u"<a", u"href=x>"}))), Tokens({u"<a", u"</>", u"href=x>", u"</>"}));
}

TEST(JoinSplitTags, JoinsLinesOfOneTagWithSingleSpaces) {
  // The markers inside an open tag turn into single spaces, and the empty line after "<b" adds
  // none, giving "<b c >". The last "<i" never closes, so its line marker is absorbed and the list
  // ends without one.
  const StringList lines = Tokens({u"<a", u"href=x", u"title=y>t", u"<b", u"", u"c", u">", u"<i"});
  TokenList tokens = CutTokens(lines);
  JoinSplitTags(tokens);
  EXPECT_EQ(Texts(tokens), Tokens({u"<a href=x title=y>", u"t", u"</>", u"<b c >", u"</>", u"<i"}));
}

// A text keeps one character of the white space at each end that had any, so the walk
// still knows where the source set words apart.
TEST(NormalizeWhiteSpace, TrimsOutsidePreAndLeavesPreAlone) {
  // Kept in a variable because ViewsOf only refers to these strings.
  const StringList texts =
      Tokens({u"  a  b  ", u"<pre>", u"  x   y ", u"</pre>", u" \t ", u"c\t d", u"<p  >\t", u"\t\ne", u"f\r"});
  TokenList tokens = ViewsOf(texts);
  NormalizeWhiteSpace(tokens);
  // Double spaces within a text shrink to one, but the tab and space in "c\t d" stay. Of "\t\n"
  // before "e" the newline is kept, the character next to the word. A tag loses what follows its
  // ">" and keeps its inner spaces.
  EXPECT_EQ(Texts(tokens),
            Tokens({u" a b ", u"<pre>", u"  x   y ", u"</pre>", u" ", u"c\t d", u"<p  >", u"\ne", u"f\r"}));
}

}  // namespace
}  // namespace quillet
