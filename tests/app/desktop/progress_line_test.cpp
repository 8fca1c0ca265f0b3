/*
 * Tests the one-line progress display in two layers: ProgressText builds the text for a given
 * width, and ProgressLine writes, overwrites and blanks it on a stream. The fixture's stream
 * writes into memory, so the tests compare the exact bytes, carriage returns and padding included.
 * Status calls drive the line, and both the finishing status and Clear blank it.
 */
#include "app/desktop/progress_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "util/utf.h"

namespace quillet {
namespace {

// Wide characters count as two columns. At width 27 the limit is 26: the counter takes 6 and the
// status 10, which leaves 10 for the item, so "docs/a.html" (11) becomes ".../a.html". At width 18
// one column is left, too little for the dots, and the item is dropped.
TEST(ProgressText, FitsTheLineIntoTheTerminalKeepingTheEndOfTheItem) {
  const struct {
    const char* name;
    int columns;
    std::u16string status, expected;
  } cases[] = {
      {"room to spare", 80, u"変換中... docs/a.html", u"(1/3) 変換中... docs/a.html"},
      // 6 + 10 + 11 = 27 columns; the limit is one less than the width.
      {"exactly the limit", 28, u"変換中... docs/a.html", u"(1/3) 変換中... docs/a.html"},
      {"one column short", 27, u"変換中... docs/a.html", u"(1/3) 変換中... .../a.html"},
      {"wide characters leave whole", 27, u"変換中... 日本語.html", u"(1/3) 変換中... ...語.html"},
      {"a surrogate pair leaves whole", 27, u"変換中... 𠀋𠀋𠀋.html", u"(1/3) 変換中... ...𠀋.html"},
      {"no room for the item", 18, u"変換中... docs/a.html", u"(1/3) 変換中... "},
      {"no room for the counter", 4, u"変換中... a", u"(1/"},
      {"control characters shown as ?", 80, u"変換中... a\r\x1b[2Jb\u009b", u"(1/3) 変換中... a??[2Jb?"},
      {"another status kept whole", 80, u"ダウンロード中", u"(1/3) ダウンロード中"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToUtf8(ProgressText(1, 3, c.status, c.columns)), ToUtf8(c.expected));
  }
}

// A ProgressLine writing into memory, taken for a terminal of 40 columns.
class ProgressLineTest : public ::testing::Test {
 protected:
  ProgressLineTest() : stream_(open_memstream(&buffer_, &size_)) {}
  ~ProgressLineTest() override {
    // Closing comes first, since it may still update buffer_; the buffer is the caller's to free.
    std::fclose(stream_);
    std::free(buffer_);
  }

  std::string Written() {
    // buffer_ and size_ are only up to date after a flush.
    std::fflush(stream_);
    return std::string(buffer_, size_);
  }

  // Declared before stream_ on purpose: members are initialized in this order, so these defaults
  // cannot overwrite what open_memstream stores here.
  char* buffer_ = nullptr;
  size_t size_ = 0;
  std::FILE* stream_;
  StringList items_;
};

TEST_F(ProgressLineTest, OverwritesItsLineInPlaceAndBlanksItAtTheEnd) {
  items_ = {u"/docs/long-name.html", u"b.html"};
  ProgressLine line(stream_, items_, 40);
  line.Status(u"変換中... /docs/long-name.html");
  line.Status(u"変換中... b.html");
  line.Status(u"変換完了!");
  // The second text is shorter: blanks cover the rest of the first; the end blanks the
  // widest text shown, and the cursor goes back to the start of the line.
  EXPECT_EQ(Written(),
            "\r(1/2) 変換中... /docs/long-name.html"
            "\r(2/2) 変換中... b.html" + std::string(14, ' ') +
            "\r" + std::string(36, ' ') + "\r");
}

TEST_F(ProgressLineTest, ShowsOnlyForSeveralDocumentsOrADownload) {
  const struct {
    const char* name;
    StringList items;
    bool shown;
  } cases[] = {
      {"one local file", {u"a.html"}, false},
      {"standard input", {u"-"}, false},
      {"two files", {u"a.html", u"b.html"}, true},
      {"one address", {u"https://example.org/"}, true},
      {"one Internet shortcut", {u"links/site.URL"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    items_ = c.items;
    // The stream keeps the output of earlier cases, so only growth counts.
    const size_t before = Written().size();
    ProgressLine line(stream_, items_, 40);
    line.Status(u"変換中... " + items_[0]);
    line.Status(u"変換完了!");
    EXPECT_EQ(Written().size() > before, c.shown);
  }
}

TEST_F(ProgressLineTest, ClearsBeforeAMessageAndCountsAgainInTheNextJob) {
  items_ = {u"a.html", u"b.html"};
  ProgressLine line(stream_, items_, 40);
  line.Status(u"変換中... a.html");
  line.Clear();
  line.Clear();  // nothing more: the line is blank already
  line.Status(u"変換完了!");
  line.Status(u"変換中... a.html");
  // The first text is 6 + 10 + 6 = 22 columns wide, hence 22 blanks. Of the two carriage returns
  // in a row, one ends the clearing and the other starts the next text.
  EXPECT_EQ(Written(), "\r(1/2) 変換中... a.html\r" + std::string(22, ' ') + "\r\r(1/2) 変換中... a.html");
}

TEST(ProgressLineOnAFile, WritesNothing) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const StringList items = {u"a.html", u"b.html"};
  // Two items would be shown on a terminal, and no width is given here, so the silence comes from
  // the stream being a plain file.
  ProgressLine line(file, items);
  line.Status(u"変換中... a.html");
  line.Status(u"変換完了!");
  EXPECT_EQ(std::ftell(file), 0);
  std::fclose(file);
}

}  // namespace
}  // namespace quillet
