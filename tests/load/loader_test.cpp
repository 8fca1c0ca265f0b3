#include "load/loader.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "codec/codepage.h"
#include "engine/converter.h"
#include "engine/line_source.h"
#include "tests/support/http_test_server.h"
#include "tests/support/other_user.h"
#include "util/datetime.h"
#include "util/utf.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

// Converts bytes between two iconv character sets; the fixtures are written as UTF-8.
std::string Convert(std::string_view bytes, const char* from, const char* to) {
  const iconv_t cd = iconv_open(to, from);
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << from << " -> " << to;
  std::string out(bytes.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  EXPECT_NE(result, static_cast<size_t>(-1)) << "fixture not convertible " << from << " -> " << to;
  iconv(cd, nullptr, nullptr, &outPtr, &outLeft);  // closing shift sequence
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

std::string Join(const StringList& lines) { return ToUtf8(JoinLines(lines, u"\n")); }

// A folder for one test, removed at its end; it also serves as the program folder.
class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quillet-loader-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    cv_.AppDir = FromUtf8(root_.string());
  }
  void TearDown() override { fs::remove_all(root_); }

  Text Write(const std::string& name, std::string_view bytes) {
    std::ofstream(root_ / name, std::ios::binary).write(bytes.data(), bytes.size());
    return Path(name);
  }
  Text Path(const std::string& name) { return FromUtf8((root_ / name).string()); }

  fs::path root_;
  Converter cv_;
};

struct DecodingCase {
  const char* Label;
  const char* Html;      // UTF-8
  const char* Prefix;    // bytes written before the encoded text
  const char* EncodeAs;  // iconv name of the file's encoding
  // The right encoding gives back the original text; the default decoding reads the
  // bytes as Shift_JIS (unless a byte-order mark says otherwise).
  enum { kOriginalText, kDefaultDecoding } Expected;
};

// "ｱｲｳ" in EUC-JP (8E B1 8E B2 8E B3) is also valid Shift_JIS, and the detector takes it for
// Shift_JIS: these documents tell whether a declaration was used or detection ran.
constexpr const char* kEucKanaBody = "<body>ｱｲｳ</body>";

TEST_F(LoaderTest, LocalFilesAreDecodedByDeclarationOrDetection) {
  const std::string kana = kEucKanaBody;
  const std::string metaCharset = "<html><HEAD>\n<META CHARSET=\"euc-jp\">\n</HEAD>\n" + kana;
  const std::string httpEquiv =
      "<html><head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; Charset = EUC-JP \">\n"
      "</head>\n" +
      kana;
  const std::string noHeadEnd = "<html><head><meta charset=\"EUC-JP\">\n" + kana;
  const std::string splitMeta = "<html><head><meta\ncharset=\"EUC-JP\"></head>\n" + kana;
  const std::string unknownName = "<html><head><meta charset=\"x-euc\"></head>\n" + kana;
  const std::string emptyName = "<html><head><meta charset=\"\"></head>\n" + kana;
  const std::string equivNoEquals =
      "<head><meta http-equiv=\"x\" content=\"text/html; charset EUC-JP\"></head>\n" + kana;
  const std::string kanji =
      "<html><head><title>日本語</title></head>\n<body>漢字かな交じり文。</body>";
  const std::string euc = "<p>漢字かな交じり文です。</p>";
  // UTF-8 bytes, which the detector would recognise.
  const std::string sjisDeclared = "<head><meta charset=\"shift_JIS\"></head>\n<p>日本語の文章</p>";
  const std::string utf8Declared =
      "<head><meta http-equiv=\"content-type\" "
      "content=\"text/html;charset=utf-8\"></head>\n<p>日本語</p>";
  const std::string bomAndMeta = "<head><meta charset=\"EUC-JP\"></head>\n<p>日本語</p>";
  constexpr auto kRight = DecodingCase::kOriginalText;
  constexpr auto kDefault = DecodingCase::kDefaultDecoding;
  const DecodingCase cases[] = {
      {"Shift_JIS without META", kanji.c_str(), "", "CP932", kRight},
      {"META charset", metaCharset.c_str(), "", "EUC-JP", kRight},
      {"META http-equiv content", httpEquiv.c_str(), "", "EUC-JP", kRight},
      {"META http-equiv UTF-8", utf8Declared.c_str(), "", "UTF-8", kRight},
      {"no </head>: EUC-JP detected", euc.c_str(), "", "EUC-JP", kRight},
      {"no </head>: UTF-8 detected", "<p>日本語の文章</p>", "", "UTF-8", kRight},
      {"no </head>: ISO-2022-JP detected", "<p>日本語の文章</p>\n", "", "ISO-2022-JP", kRight},
      {"no </head>: META ignored", noHeadEnd.c_str(), "", "EUC-JP", kDefault},
      {"META over two lines ignored", splitMeta.c_str(), "", "EUC-JP", kDefault},
      {"unknown name goes to detection", unknownName.c_str(), "", "EUC-JP", kDefault},
      {"empty name goes to detection", emptyName.c_str(), "", "EUC-JP", kDefault},
      {"http-equiv without = ignored", equivNoEquals.c_str(), "", "EUC-JP", kDefault},
      {"Shift_JIS declared keeps the default", sjisDeclared.c_str(), "", "UTF-8", kDefault},
      {"UTF-8 mark beats META", bomAndMeta.c_str(), "\xEF\xBB\xBF", "UTF-8", kRight},
      {"UTF-16LE mark", bomAndMeta.c_str(), "\xFF\xFE", "UTF-16LE", kRight},
      {"UTF-16BE mark", kanji.c_str(), "\xFE\xFF", "UTF-16BE", kRight},
  };
  for (const DecodingCase& c : cases) {
    SCOPED_TRACE(c.Label);
    const std::string bytes = c.Prefix + Convert(c.Html, "UTF-8", c.EncodeAs);
    const Text expected =
        c.Expected == DecodingCase::kOriginalText ? FromUtf8(c.Html) : DecodeDefault(bytes);
    ASSERT_TRUE(LoadDocument(cv_, Write("doc.html", bytes)));
    EXPECT_EQ(Join(cv_.SourceLines), Join(SplitLines(expected)));
  }
}

TEST_F(LoaderTest, LocalFileRecordsItsPathAndTimeAndNoAddress) {
  const Text path = Write("page.htm", "<p>x</p>");
  const auto when = std::chrono::system_clock::from_time_t(1614834367);  // 2021-03-04
  fs::last_write_time(root_ / "page.htm", std::chrono::file_clock::from_sys(when));
  fs::create_symlink(root_ / "page.htm", root_ / "link.htm");
  cv_.SourceUrl = u"http://stale/";
  cv_.BaseUrl = u"http://stale/";
  cv_.LastError = u"stale";

  ASSERT_TRUE(LoadDocument(cv_, Path("link.htm")));
  EXPECT_EQ(cv_.SourcePath, Path("link.htm"));
  EXPECT_EQ(cv_.SourceTime, FormatDateTime(1614834367));
  EXPECT_EQ(cv_.SourceUrl, u"");
  EXPECT_EQ(cv_.SiteRoot, u"");
  EXPECT_EQ(cv_.UrlScheme, u"");
  EXPECT_EQ(cv_.BaseUrl, u"");
  EXPECT_EQ(cv_.LastError, u"");
  EXPECT_EQ(Join(cv_.SourceLines), "<p>x</p>");
}

TEST_F(LoaderTest, ItemsWithoutTextGiveFalseAndNoError) {
  const Text items[] = {
      Write("empty.html", ""),
      Write("utf8-mark.html", "\xEF\xBB\xBF"),
      Write("utf16-mark.html", "\xFF\xFE"),
      Path("missing.html"),
      Path("missing.url"),
      u"HTTP://127.0.0.1:1/upper-case-scheme-is-a-path",
  };
  for (const Text& item : items) {
    SCOPED_TRACE(ToUtf8(item));
    cv_.LastError = u"stale";
    EXPECT_FALSE(LoadDocument(cv_, item));
    EXPECT_TRUE(cv_.SourceLines.empty());
    EXPECT_EQ(cv_.LastError, u"");
  }
}

TEST_F(LoaderTest, BinaryFileLoadsWithoutFailing) {
  std::string bytes("\x89PNG\r\n\x1A\n\0\0\0\0\0\x0DIHDR", 18);
  for (int i = 0; i < 512; ++i) bytes += static_cast<char>(i * 37);
  ASSERT_TRUE(LoadDocument(cv_, Write("image.html", bytes)));
  EXPECT_FALSE(cv_.SourceLines.empty());
}

// Large files are decoded a block of whole lines at a time where the code page allows: the
// lines must be those of the whole text, whatever ends the lines, however long they are and
// wherever bad bytes stand. Files of several megabytes give their bytes' memory back as the
// decoding moves on (a byte read after its release would crash the test).
TEST_F(LoaderTest, LargeFilesGiveTheLinesOfTheWholeText) {
  struct Case {
    const char* Label;
    const char* Prefix;
    const char* Head;  // UTF-8; "@" stands for a line longer than a block
    const char* EncodeAs;
    int CodePage;  // the decoding the lines must match; 0: the default one
    size_t Size = 1000000;
  };
  const Case cases[] = {
      {"Shift_JIS declared", "", "<head><meta charset=\"shift_jis\"></head>\n", "CP932", 932},
      {"EUC-JP declared", "", "<head><meta charset=\"euc-jp\"></head>\n", "EUC-JP", 20932},
      {"UTF-8 declared", "", "<head><meta charset=\"utf-8\"></head>\n", "UTF-8", 65001},
      {"UTF-8 with a mark", "\xEF\xBB\xBF", "<head></head>\n", "UTF-8", 0},
      {"UTF-16 with a mark", "\xFF\xFE", "<head></head>\n", "UTF-16LE", 0},
      // Without a mark the detector finds UTF-16, which must be decoded whole: read a block of
      // lines at a time as a one-byte code page, it is garbled after the first block.
      {"UTF-16 detected, no mark", "", "<head></head>\n", "UTF-16LE", 1200, 2000000},
      {"EUC-JP detected", "", "<head></head>\n", "EUC-JP", 20932},
      {"head line longer than a block", "", "<head><meta charset=\"euc-jp\">@</head>\n", "EUC-JP", 20932},
      {"UTF-8 declared, 6 MB", "", "<head><meta charset=\"utf-8\"></head>\n", "UTF-8", 65001, 6000000},
      {"EUC-JP detected, 6 MB", "", "<head></head>\n", "EUC-JP", 20932, 6000000},
      {"UTF-16 with a mark, 6 MB", "\xFF\xFE", "<head></head>\n", "UTF-16LE", 0, 6000000},
  };
  const std::string breaks[] = {"\r\n", "\n", "\r", "\n\n", "\r\r\n"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    std::string head = c.Head;
    if (const size_t at = head.find('@'); at != std::string::npos) head.replace(at, 1, std::string(300000, ' '));
    const bool utf16 = std::string_view(c.EncodeAs) == "UTF-16LE";
    std::string bytes = c.Prefix + Convert(head, "UTF-8", c.EncodeAs);
    for (int line = 0; bytes.size() < c.Size; ++line) {
      const std::string text = line % 97 == 0 ? std::string(70000, 'x') : "<p>日本語の行 " + std::to_string(line);
      bytes += Convert(text, "UTF-8", c.EncodeAs);
      if (!utf16 && line % 13 == 0) bytes += "\x81";  // a lead byte cut short, or a stray byte
      if (!utf16 && line % 29 == 0) bytes += "\xFF\xE6";
      bytes += Convert(breaks[line % std::size(breaks)], "UTF-8", c.EncodeAs);
    }
    const Text expected = c.CodePage == 0 ? DecodeDefault(bytes) : DecodeBytes(bytes, c.CodePage);
    const Text path = Write("large.html", bytes);
    ASSERT_TRUE(LoadDocument(cv_, path));
    EXPECT_TRUE(cv_.SourceLines == SplitLines(expected));
    // Left to be decoded while converted, a file of a megabyte and more gives the same lines
    // block by block.
    ASSERT_TRUE(LoadDocument(cv_, path, LineDecoding::kWhileConverting));
    EXPECT_EQ(cv_.SourceStream != nullptr, bytes.size() >= (size_t{1} << 20));
    if (cv_.SourceStream) {
      EXPECT_TRUE(cv_.SourceLines.empty());
      StringList lines;
      for (LineBlock block; cv_.SourceStream->NextLines(block); block.Clear())
        for (size_t i = 0; i < block.size(); ++i) lines.emplace_back(block[i]);
      EXPECT_LE(lines.size(), cv_.SourceStream->MostLines());
      EXPECT_TRUE(lines == SplitLines(expected));
    }
  }
}

TEST_F(LoaderTest, UnreadableItemsThrowSystemError) {
  fs::create_directory(root_ / "folder.html");
  fs::create_directory(root_ / "folder.url");
  EXPECT_THROW(LoadDocument(cv_, Path("folder.html")), std::system_error);
  EXPECT_THROW(LoadDocument(cv_, Path("folder.url")), std::system_error);
  // Permissions do not bind root: a root run loads as "nobody".
  const Text locked = Write("locked.html", "<p>x</p>");
  testing::HandOverTree(root_.string());
  fs::permissions(root_ / "locked.html", fs::perms::none);
  EXPECT_TRUE(testing::RunAsPermissionBoundUser([&] {
    try {
      LoadDocument(cv_, locked);
    } catch (const std::system_error&) {
      return true;
    }
    return false;
  })) << "an unreadable file loaded without an error";
}

TEST_F(LoaderTest, ShortcutDownloadsItsUrlLine) {
  testing::HttpTestServer server;
  server.Serve("/page.html", {200, "OK", {}, "<p>from the server</p>", false});
  const std::string url = server.Url("/page.html");
  const std::string lines = "[InternetShortcut]\r\nurl=http://127.0.0.1:1/\r\nURL=" + url +
                            "\r\nURL=http://127.0.0.1:1/second\r\n";
  const Text shortcut = Write("site.URL", lines);
  ASSERT_TRUE(LoadDocument(cv_, shortcut));
  EXPECT_EQ(Join(cv_.SourceLines), "<p>from the server</p>");
  EXPECT_EQ(ToUtf8(cv_.SourceUrl), url);
  EXPECT_EQ(cv_.SourcePath, u"");
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(LoaderTest, ShortcutWithoutUrlLineIsLoadedAsTheDocument) {
  const Text shortcut =
      Write("notes.url", "[InternetShortcut]\r\nurl=lower case does not count\r\n");
  ASSERT_TRUE(LoadDocument(cv_, shortcut));
  EXPECT_EQ(Join(cv_.SourceLines), "[InternetShortcut]\nurl=lower case does not count");
  EXPECT_EQ(cv_.SourcePath, shortcut);
  EXPECT_EQ(cv_.SourceUrl, u"");
}

TEST_F(LoaderTest, ShortcutToAnotherSchemeFetchesNothing) {
  testing::HttpTestServer server;
  const Text secret = Write("secret.html", "<p>secret</p>");
  const std::string targets[] = {
      "file://" + ToUtf8(secret),
      "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/x",
      "gopher://127.0.0.1:" + std::to_string(server.Port()) + "/x",
  };
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    ASSERT_FALSE(LoadDocument(cv_, Write("other.url", "URL=" + target + "\n")));
    EXPECT_TRUE(cv_.SourceLines.empty());
    EXPECT_FALSE(cv_.LastError.empty());
  }
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_FALSE(fs::exists(root_ / "$$~DOWLD.tmp"));
}

struct TitleCase {
  const char* Label;
  const char* Html;      // UTF-8
  const char* EncodeAs;  // iconv name of the file's encoding
  const char* Title;     // UTF-8
};

TEST_F(LoaderTest, ProbeTitleReadsTheTitleOfTheHead) {
  const TitleCase cases[] = {
      {"plain", "<html><head><title> A &amp; B </title></head>", "CP932", " A &amp; B "},
      {"any letter case", "<HEAD><Title>日本</TITLE></Head>", "CP932", "日本"},
      {"no </head>", "<head><title>A</title><body>", "CP932", ""},
      {"title after </head>", "<head></head><title>A</title>", "CP932", ""},
      {"attributes not recognised", "<head><title lang=\"ja\">A</title></head>", "CP932", ""},
      {"commented title skipped", "<head><!-- <title>A</title> --><title>B</title></head>", "CP932",
       "B"},
      {"two comments", "<head><!--a--><title>B</title><!--c--></head>", "CP932", "B"},
      {"--> before <!-- ends the head", "<head>--><title>A</title><!--x--></head>", "CP932", ""},
      {"--> before <!-- keeps the title before it", "<head><title>A</title>--><!--x--></head>",
       "CP932", "A"},
      {"unclosed comment", "<head><title>A</title><!-- x </head>", "CP932", ""},
      {"charset re-read",
       "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">"
       "<title>日本語</title></head>",
       "EUC-JP", "日本語"},
      {"charset re-read UTF-8",
       "<head><meta content=\"text/html; charset=utf-8\"><title>日本語</title></head>", "UTF-8",
       "日本語"},
      {"Shift_JIS keeps the first reading",
       "<head><meta content=\"text/html; charset=Shift_JIS\"><title>日本語</title></head>", "CP932",
       "日本語"},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.Label);
    const Text path = Write("probe.html", Convert(c.Html, "UTF-8", c.EncodeAs));
    EXPECT_EQ(ToUtf8(ProbeTitle(path)), c.Title);
  }
}

TEST_F(LoaderTest, ProbeTitleQuotedCharsetValueIsNotRead) {
  // The value must be followed by a double quote: charset="EUC-JP" yields no name, so
  // the EUC-JP bytes of the title stay in the Shift_JIS reading.
  const std::string euc =
      Convert("<head><meta charset=\"EUC-JP\"><title>ｱｲｳ</title></head>", "UTF-8", "EUC-JP");
  const std::string title = Convert("ｱｲｳ", "UTF-8", "EUC-JP");
  EXPECT_EQ(ToUtf8(ProbeTitle(Write("quoted.html", euc))), Convert(title, "CP932", "UTF-8"));
}

TEST_F(LoaderTest, ProbeTitleOfUnreadableFileIsEmpty) {
  fs::create_directory(root_ / "folder.html");
  EXPECT_EQ(ProbeTitle(Path("folder.html")), u"");
  EXPECT_EQ(ProbeTitle(Path("missing.html")), u"");
}

}  // namespace
}  // namespace quillet
