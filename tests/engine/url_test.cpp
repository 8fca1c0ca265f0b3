#include "engine/url.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/converter.h"
#include "util/utf.h"

namespace quillet {
namespace {

std::string Show(const Text& text) { return ToUtf8(text); }

TEST(UrlClasses, ExternalAndRelativeFollowTheSchemeAsWritten) {
  struct Case {
    Text address;
    bool external;
    bool relative;
  };
  const Case cases[] = {
      {u"http://a.jp/", true, false},
      {u"https://a.jp/", true, false},
      {u"mailto:me@a.jp", true, false},
      {u"//cdn.a.jp/x", true, false},
      {u"///x", true, false},
      {u"file:///home/a.html", false, false},
      {u"HTTP://A.JP/", false, true},  // letter case counts
      {u"Mailto:me@a.jp", false, true},
      {u"ftp://a.jp/", false, true},
      {u"javascript:void(0)", false, true},
      {u"page.html", false, true},
      {u"/root.html", false, true},
      {u"#top", false, true},
      {u"?q=1", false, true},
      {u" http://a.jp/", false, true},  // only the start counts
      {u"", false, false},
  };
  Converter cv;
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.address));
    EXPECT_EQ(IsExternalLink(c.address), c.external);
    EXPECT_EQ(IsRelativeUrl(cv, c.address), c.relative);
  }
}

TEST(ResolveUrl, PutsTheFirstFittingPartOfTheDocumentAddressInFront) {
  Converter cv;
  cv.SiteRoot = u"https://example.com";
  cv.UrlScheme = u"https:";
  cv.BaseUrl = u"https://example.com/a/";
  const std::pair<Text, Text> cases[] = {
      {u"", u""},
      {u"//cdn.example.net/x.js", u"https://cdn.example.net/x.js"},
      {u"/img/a.png", u"https://example.com/img/a.png"},
      {u"a.png", u"https://example.com/a/a.png"},
      {u"../b.html", u"https://example.com/a/../b.html"},  // not normalised
      {u"./c.html", u"https://example.com/a/./c.html"},
      {u"?q=1", u"https://example.com/a/?q=1"},
      {u"#top", u"https://example.com/a/#top"},
      {u"/", u"https://example.com/a//"},  // "/" alone is not root-relative
      {u"HTTP://X.JP/", u"https://example.com/a/HTTP://X.JP/"},
      {u"ftp://x.jp/", u"https://example.com/a/ftp://x.jp/"},
      {u"http://other.org/p", u"http://other.org/p"},
      {u"mailto:me@x.jp", u"mailto:me@x.jp"},
      {u"file:///home/a.html", u"file:///home/a.html"},
      {u"///three", u"///three"},
      {u"//", u"//"},
  };
  for (const auto& [address, expected] : cases) EXPECT_EQ(Show(ResolveUrl(cv, address)), Show(expected));
}

TEST(ResolveUrl, SkipsTheRulesWhoseFieldIsEmpty) {
  Converter local;  // a local document without BASE: everything stays as written
  for (const Text address : {u"//cdn.x/y", u"/img/a.png", u"a.png", u"#top"})
    EXPECT_EQ(Show(ResolveUrl(local, address)), Show(address));

  Converter baseOnly;
  baseOnly.BaseUrl = u"x/";
  EXPECT_EQ(Show(ResolveUrl(baseOnly, u"/img")), "x//img");  // root-relative falls to the folder rule
  EXPECT_EQ(Show(ResolveUrl(baseOnly, u"//cdn/y")), "//cdn/y");
}

TEST(ResolveRelativePath, ClimbsLeadingParentStepsFromTheDocumentFolder) {
  struct Case {
    Text path, document, expected;
  };
  const Case cases[] = {
      {u"a.html", u"/home/u/doc/index.html", u"/home/u/doc/a.html"},
      {u"sub/a.html", u"/home/u/doc/index.html", u"/home/u/doc/sub/a.html"},
      {u"../a.html", u"/home/u/doc/index.html", u"/home/u/a.html"},
      {u"../../a.html", u"/home/u/doc/index.html", u"/home/a.html"},
      {u"../../../a.html", u"/home/u/doc/index.html", u"/a.html"},
      {u"../../../../a.html", u"/home/u/doc/index.html", u"/../a.html"},  // never leaves the root
      {u"a/../../b", u"/home/u/doc/index.html", u"/home/u/doc/a/../../b"},  // only leading steps
      {u"..", u"/home/u/doc/index.html", u"/home/u/doc/.."},
      {u"./a.html", u"/home/u/doc/index.html", u"/home/u/doc/./a.html"},
      {u"a.html", u"/index.html", u"/a.html"},
      {u"../a.html", u"/index.html", u"/a.html"},
      {u"../a", u"rel/dir/index.html", u"rel/a"},
      {u"../a", u"rel/index.html", u"rel/../a"},
      {u"", u"/home/u/index.html", u""},
      {u"/etc/hosts", u"/home/u/index.html", u"/etc/hosts"},
      {u"a.html", u"index.html", u"a.html"},  // no folder
      {u"a.html", u"", u"a.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.path) + " in " + Show(c.document));
    EXPECT_EQ(Show(ResolveRelativePath(c.path, c.document)), Show(c.expected));
  }
}

// A document folder "doc" with page2.html, a Japanese-named page and a sub folder, and
// up.html beside it; removed at the end.
class LocalLinks : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillet-url-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::filesystem::create_directories(root_ / "doc" / "sub");
    for (const char* name : {"doc/index.html", "doc/page2.html", "doc/ページ 2.html", "up.html"})
      std::ofstream(root_ / name) << "<p>x</p>";
    cv_.SourcePath = FromUtf8((root_ / "doc" / "index.html").string());
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::string FileUrl(const char* relative) { return "file://" + (root_ / relative).string(); }

  std::filesystem::path root_;
  Converter cv_;
};

TEST_F(LocalLinks, ExistingTargetsBecomeFileAddressesWithTheirFragment) {
  EXPECT_EQ(Show(LocalLinkAddress(cv_, u"page2.html")), FileUrl("doc/page2.html"));
  EXPECT_EQ(Show(LocalLinkAddress(cv_, u"page2.html#sec")), FileUrl("doc/page2.html") + "#sec");
  EXPECT_EQ(Show(LocalLinkAddress(cv_, u"page2.html#")), FileUrl("doc/page2.html"));
  EXPECT_EQ(Show(LocalLinkAddress(cv_, u"../up.html#a#b")), FileUrl("up.html") + "#a#b");
  EXPECT_EQ(Show(LocalLinkAddress(cv_, u"ページ 2.html")), FileUrl("doc/ページ 2.html"));
  EXPECT_EQ(FileUrl("up.html").rfind("file:///", 0), 0u);
}

TEST_F(LocalLinks, OtherAddressesKeepTheirForm) {
  const Text absolute = FromUtf8((root_ / "doc" / "page2.html").string());
  for (const Text& address : {Text(u"missing.html#x"), Text(u"sub"), Text(u"sub/"), Text(u"#top"), Text(u""),
                             Text(u"?q=1"), Text(u"page2.html?q=1"), Text(u"http://a.jp/page2.html"),
                             Text(u"//a.jp/page2.html"), Text(u"page2.html\0x", 12)}) {
    SCOPED_TRACE(Show(address));
    EXPECT_EQ(Show(LocalLinkAddress(cv_, address)), Show(address));
  }
  // An absolute path is taken as it stands; a "file:" address is not relative at all.
  EXPECT_EQ(Show(LocalLinkAddress(cv_, absolute)), "file://" + Show(absolute));
  EXPECT_EQ(Show(LocalLinkAddress(cv_, u"file:///x")), "file:///x");
}

TEST_F(LocalLinks, OnlyLocalDocumentsNamedByAnAbsolutePathGetFileAddresses) {
  Converter downloaded;
  EXPECT_EQ(Show(LocalLinkAddress(downloaded, u"page2.html")), "page2.html");

  Converter relativeDocument;
  std::filesystem::path relative = std::filesystem::relative(root_ / "doc" / "index.html");
  ASSERT_FALSE(relative.is_absolute());
  relativeDocument.SourcePath = FromUtf8(relative.string());
  EXPECT_EQ(Show(LocalLinkAddress(relativeDocument, u"page2.html")), "page2.html");
}

TEST_F(LocalLinks, ConvertedDocumentWritesFileAddressesForLinksButNotImages) {
  cv_.InsertLink = true;
  cv_.OnlyExLink = false;
  cv_.AddImgSrc = true;
  cv_.LinkBraStr = u"(";
  cv_.LinkKetStr = u")";
  cv_.SourceLines = {u"<a href=page2.html#sec>p</a><br><a href=gone.html>g</a><br><img src=page2.html>"};
  cv_.ConvertDocument();
  ASSERT_EQ(cv_.OutLines.size(), 3u);
  EXPECT_EQ(Show(cv_.OutLines[0]), "p(" + FileUrl("doc/page2.html") + "#sec)");
  EXPECT_EQ(Show(cv_.OutLines[1]), "g(gone.html)");
  EXPECT_EQ(Show(cv_.OutLines[2]), "[page2.html]");
}

TEST(LinkInput, HugeAndUnclosedAttributesConvertWithoutHarm) {
  Converter cv;
  cv.InsertLink = true;
  cv.OnlyExLink = false;
  cv.UseAltStr = true;
  cv.AddImgSrc = true;
  cv.SourcePath = u"/nonexistent-quillet-folder/index.html";
  const Text huge(200000, u'a');
  cv.SourceLines = {u"<a href=\"" + huge + u"\">x</a>", u"<img alt=\"" + huge + u"\" src=" + huge + u">",
                    u"<a href=\"unclosed>y</a>", u"<a href=../../../../../../" + huge + u">z</a>"};
  cv.ConvertDocument();
  ASSERT_EQ(cv.OutLines.size(), 1u);
  const Text& line = cv.OutLines[0];
  EXPECT_EQ(line.substr(0, 3), u"x<" + huge.substr(0, 1));
  EXPECT_NE(line.find(u"[" + huge + u" " + huge + u"]"), Text::npos);
  EXPECT_NE(line.find(u"y"), Text::npos);
  EXPECT_NE(line.find(u"z<../../../../../../" + huge + u">"), Text::npos);
}

}  // namespace
}  // namespace quillet
