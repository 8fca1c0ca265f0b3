/*
 * Pins down how Regex matches, replaces and fails. Tests build a Regex from a pattern and compare
 * Matches or ReplaceAll with an expected result, or expect RegexError from a bad pattern, a bad
 * replacement or a match that hits its limits. The last one shares two compiled patterns among
 * four threads, which works because each thread has a match block of its own.
 */
#include "util/regex.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace quillet {
namespace {

TEST(Regex, MatchesWithAndWithoutCase) {
  EXPECT_TRUE(Regex(u"colou?r", Regex::kCaseless).Matches(u"My COLOUR"));
  EXPECT_FALSE(Regex(u"colou?r").Matches(u"My COLOUR"));
  EXPECT_TRUE(Regex(u"^$").Matches(u""));
  EXPECT_TRUE(Regex(u"ａ", Regex::kCaseless).Matches(u"Ａ"));  // caseless beyond ASCII
  EXPECT_FALSE(Regex(u"^\\w$").Matches(u"é"));                  // \w is ASCII only
}

TEST(Regex, ReplaceAllReadsGroupReferences) {
  struct Case {
    std::u16string pattern, subject, replacement, result;
  };
  // "x*" matches the empty text at 0, 1, 2 and 3 of "abc", hence four dashes. The row with 1000
  // "#" starts with room for 3 + 0 + 1000 + 16 = 1019 units, enough for the result's 1002.
  const Case cases[] = {
      {u"(\\w+)@(\\w+)", u"a@b c@d", u"$2 at $1", u"b at a d at c"},
      {u"x*", u"abc", u"-", u"-a-b-c-"},
      {u"(a)|b", u"ab", u"[$1]", u"[a][]"},   // an unset group reads as empty
      {u"a", u"aaa", u"$9$$", u"$$$"},        // so does an unknown one; "$$" is a dollar
      {u"z", u"abc", u"y", u"abc"},
      {u"b", u"abc", std::u16string(1000, u'#'), u"a" + std::u16string(1000, u'#') + u"c"},
      {u"(?<w>日本)", u"日本語", u"<${w}>", u"<日本>語"},
  };
  for (const Case& c : cases) EXPECT_EQ(Regex(c.pattern).ReplaceAll(c.subject, c.replacement), c.result);
}

TEST(Regex, LoneSurrogateInSubjectNeitherFailsNorIsLost) {
  const std::u16string subject = {u'a', 0xD83D, u'b', 0xDE00};
  EXPECT_TRUE(Regex(u"b").Matches(subject));
  EXPECT_EQ(Regex(u"b").ReplaceAll(subject, u"c"), (std::u16string{u'a', 0xD83D, u'c', 0xDE00}));
  EXPECT_EQ(Regex(u"[a-z]", Regex::kCaseless).ReplaceAll(subject, u"<$0>"),
            (std::u16string{u'<', u'a', u'>', 0xD83D, u'<', u'b', u'>', 0xDE00}));
}

TEST(Regex, CatastrophicBacktrackingEndsWithAnError) {
  // Forty "a" can be split among the repeats in 2^39 ways and the "b" makes each one fail, so the
  // match limit of 10,000,000 ends the search.
  const Regex regex(u"(a+)+$");
  const std::u16string subject = std::u16string(40, u'a') + u"b";
  EXPECT_THROW(regex.Matches(subject), RegexError);
  EXPECT_THROW(regex.ReplaceAll(subject, u"x"), RegexError);
  // The same object still works afterwards.
  EXPECT_TRUE(regex.Matches(u"aaa"));
}

TEST(Regex, BadPatternsDoNotCompile) {
  for (const std::u16string pattern : {u"(", u"a{2,1}", u"[z-a]", u"\\", u"(?<n>a)(?<n>b)"}) {
    EXPECT_FALSE(Regex::Compiles(pattern));
    EXPECT_THROW(Regex{pattern}, RegexError);
  }
  EXPECT_FALSE(Regex::Compiles(std::u16string{u'a', 0xD800}));  // pattern with a lone surrogate
  EXPECT_TRUE(Regex::Compiles(u""));
}

TEST(Regex, ReplacementSyntaxErrorsAreReported) {
  EXPECT_THROW(Regex(u"a").ReplaceAll(u"a", u"${1"), RegexError);
}

TEST(Regex, MovedRegexKeepsWorking) {
  Regex first(u"a");
  Regex second = std::move(first);
  EXPECT_TRUE(second.Matches(u"cat"));
  // Moving leaves `first` without a usable pattern until this assignment gives it a new one.
  first = Regex(u"d");
  EXPECT_TRUE(first.Matches(u"dog"));
}

// The converters of a job's workers share one Regex: each match keeps its offsets apart.
TEST(Regex, ManyThreadsMatchOneRegexAtOnce) {
  const Regex pattern(u"([a-z]+)-(\\d+)");
  // Seven offset pairs here against three for `pattern`: each thread's block grows once, then
  // serves both.
  const Regex wider(u"(a)(b)(c)(d)(e)(f)");  // a pattern with more groups on the same threads
  std::vector<std::thread> threads;
  // Each thread writes its own element only, and the counts are read after the joins, so no lock
  // is needed.
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const std::u16string word(static_cast<size_t>(t + 1), u'x');
      for (int i = 0; i < 2000; ++i) {
        const std::u16string number = std::u16string(1, char16_t(u'0' + i % 10));
        if (pattern.ReplaceAll(word + u"-" + number, u"$2.$1") != number + u"." + word) ++wrong[size_t(t)];
        if (wider.ReplaceAll(u"abcdef", u"$6$1") != u"fa" || !pattern.Matches(word + u"-7")) ++wrong[size_t(t)];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace quillet
