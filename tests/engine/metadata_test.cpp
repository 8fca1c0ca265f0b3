// Header and footer expansion details that fixtures cannot show (the current time, joined
// documents), and the addresses a BASE tag leaves behind.
#include "engine/metadata.h"

#include <gtest/gtest.h>

#include <ctime>

#include "engine/converter.h"
#include "util/utf.h"

namespace quillet {
namespace {

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

StringList Expanded(Converter& cv, std::time_t now = 0) {
  cv.OutLines = {u"body"};
  cv.Run.DocStart = 0;
  AddHeaderFooter(cv, now);
  return cv.OutLines;
}

TEST(HeaderFooter, CurrentTimeLeavesOutTheTimeOnlyAtMidnight) {
  Converter cv;
  cv.HeadText = u"[$DTIME]";
  EXPECT_EQ(Expanded(cv, LocalTime(2024, 1, 5, 9, 3, 7)), (StringList{u"[2024/01/05 9:03:07]", u"body"}));
  EXPECT_EQ(Expanded(cv, LocalTime(2024, 1, 5, 0, 0, 0)), (StringList{u"[2024/01/05]", u"body"}));
  EXPECT_EQ(Expanded(cv, LocalTime(2024, 12, 31, 0, 0, 1)), (StringList{u"[2024/12/31 0:00:01]", u"body"}));
}

TEST(HeaderFooter, NarrowLineWidthGivesOneHyphenAndNoWideRules) {
  Converter cv;
  cv.LineWidth = 1;
  cv.HeadText = u"<$LINE1|$LINE2|$LINE3>";
  cv.FootText = u"end\r\n\r\n";
  EXPECT_EQ(Expanded(cv), (StringList{u"<-||>", u"body", u"end", u""}));
}

// With joined output every document gets its own header and footer around its own lines.
TEST(HeaderFooter, JoinedDocumentsEachGetTheirOwn) {
  Converter cv;
  cv.HeadText = u"[$TITLE]\n=";
  cv.FootText = u"end $TITLE";
  cv.SourceLines = {u"<title>A</title>one"};
  cv.ConvertDocument();
  cv.SourceLines = {u"<title>B</title>two"};
  cv.ConvertDocument();
  EXPECT_EQ(cv.OutLines, (StringList{u"[A]", u"=", u"one", u"end A", u"[B]", u"=", u"two", u"end B"}));
}

struct BaseCase {
  const char16_t* tag;
  const char16_t* baseUrl;
  const char16_t* siteRoot;
  const char16_t* urlScheme;
};

TEST(BaseTag, ReplacesTheAddressesLinksResolveAgainst) {
  const BaseCase cases[] = {
      {u"<base href=\"http://example.com/dir/page.html\">", u"http://example.com/dir/page.html/",
       u"http://example.com", u"http:"},
      {u"<base href=\"https://a-b.example.org/\">", u"https://a-b.example.org/",
       u"https://a-b.example.org", u"https:"},
      {u"<BASE HREF=file:///srv/docs>", u"file:///srv/docs/", u"file:///srv/docs/", u"file:"},
      // The scheme test is case-sensitive, so the whole address stays the site root.
      {u"<base href=\"HTTP://Example.com/x/\">", u"HTTP://Example.com/x/", u"HTTP://Example.com/x/",
       u"HTTP:"},
      {u"<base href=docs>", u"docs/", u"docs/", u"docs/"},
      // Without an address the loader's values stay.
      {u"<base target=_top>", u"http://old/a/", u"http://old", u"http:"},
      {u"<base href=\"\">", u"http://old/a/", u"http://old", u"http:"},
  };
  for (const BaseCase& c : cases) {
    Converter cv;
    cv.BaseUrl = u"http://old/a/";
    cv.SiteRoot = u"http://old";
    cv.UrlScheme = u"http:";
    cv.SourceLines = {c.tag};
    cv.ConvertDocument();
    SCOPED_TRACE(ToUtf8(c.tag));
    EXPECT_EQ(cv.BaseUrl, c.baseUrl);
    EXPECT_EQ(cv.SiteRoot, c.siteRoot);
    EXPECT_EQ(cv.UrlScheme, c.urlScheme);
  }
}

}  // namespace
}  // namespace quillet
