#include "engine/url_encode.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

struct UrlCase {
  const char16_t* Input;
  const char16_t* Expected;
};

TEST(PercentEncodeUrl, EncodesPathQueryAndFragmentKeepingSchemeHostAndSeparators) {
  const UrlCase cases[] = {
      {u"http://host/a b/c d.html", u"http://host/a%20b/c%20d.html"},
      {u"https://host/日本/語.html", u"https://host/%E6%97%A5%E6%9C%AC/%E8%AA%9E.html"},
      {u"http://host/😀", u"http://host/%F0%9F%98%80"},
      {u"http://host/é", u"http://host/%C3%A9"},
      {u"http://host:8080/a b", u"http://host:8080/a%20b"},
      {u"http://user:pa ss@host/x", u"http://user:pa%20ss@host/x"},
      {u"http://[::1]:8080/a b", u"http://[::1]:8080/a%20b"},
      {u"http://host/p?q=a b&r=日&s=1+2", u"http://host/p?q=a%20b&r=%E6%97%A5&s=1+2"},
      {u"http://host/p?a=/x?y", u"http://host/p?a=/x?y"},
      {u"http://host/p#sec 1", u"http://host/p#sec%201"},
      {u"http://host/p#a#b", u"http://host/p#a%23b"},
      {u"http://host?q=1", u"http://host?q=1"},
      {u"http://host", u"http://host"},
      {u"http://host/a\"<>\\^`{|}[]", u"http://host/a%22%3C%3E%5C%5E%60%7B%7C%7D%5B%5D"},
      {u"http://host/a\tb", u"http://host/a%09b"},
      {u"http://host/-._~!$&'()*+,;=:@", u"http://host/-._~!$&'()*+,;=:@"},
  };
  for (const UrlCase& c : cases) {
    EXPECT_EQ(PercentEncodeUrl(c.Input), c.Expected);
  }
}

TEST(PercentEncodeUrl, ReturnsTheAddressUnchangedWhenEncodedOrNotEncodable) {
  const char16_t* unchanged[] = {
      u"http://host/a%20b c/日本",  // already holds a "%"
      u"http://host/100%",          // a lone "%" counts as well
      u"no scheme here",            // no "://"
  };
  for (const char16_t* url : unchanged) EXPECT_EQ(PercentEncodeUrl(url), url);
  const Text loneSurrogate = Text(u"http://host/a") + char16_t(0xD800) + u"b";
  EXPECT_EQ(PercentEncodeUrl(loneSurrogate), loneSurrogate);
}

struct PartsCase {
  const char16_t* Url;
  const char16_t* SiteRoot;
  const char16_t* Scheme;
  const char16_t* BaseUrl;
};

TEST(UrlParts, SiteRootSchemeAndBaseFolder) {
  const PartsCase cases[] = {
      {u"https://host/dir/page.html", u"https://host", u"https:", u"https://host/dir/"},
      {u"http://host/dir/", u"http://host", u"http:", u"http://host/dir/"},
      {u"http://host", u"http://host", u"http:", u"http://host/"},
      {u"http://host:8080/dir/page", u"http://host:8080", u"http:", u"http://host:8080/dir/"},
      {u"http://host:8080", u"http://host:8080", u"http:", u"http://host:8080/"},
      {u"http://host/dir/page?next=/a/b#x/y", u"http://host", u"http:", u"http://host/dir/"},
      {u"http://host?next=/a/b", u"http://host", u"http:", u"http://host/"},
      {u"http://user@host/x", u"http://user@host", u"http:", u"http://user@host/"},
      {u"http://[::1]:81/a/b", u"http://[::1]:81", u"http:", u"http://[::1]:81/a/"},
      // Other schemes (a shortcut may hold anything) keep the simple text rules.
      {u"ftp://host/dir/file", u"ftp://host/dir/file", u"ftp:", u"ftp://host/dir/"},
      {u"HTTP://host/dir/file", u"HTTP://host/dir/file", u"HTTP:", u"HTTP://host/dir/"},
      {u"mailto:someone", u"mailto:someone", u"mailto:someone", u"mailto:someone"},
  };
  for (const PartsCase& c : cases) {
    SCOPED_TRACE(std::string(c.Url, c.Url + std::char_traits<char16_t>::length(c.Url)));
    const Text root = SiteRootOf(c.Url);
    EXPECT_EQ(root, c.SiteRoot);
    EXPECT_EQ(UrlSchemeOf(root), c.Scheme);
    EXPECT_EQ(BaseUrlOf(c.Url), c.BaseUrl);
  }
}

}  // namespace
}  // namespace quillet
