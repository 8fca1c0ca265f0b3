// Converts whole documents and compares them with their checked-in output.
//
// tests/engine/golden/ holds, for each document NAME:
//   NAME.html          the document, UTF-8 with a META charset, read through LoadDocument
//   NAME.options       Name=Value lines setting converter settings by name, starting from the
//                      window defaults (values escape-decoded: \s space, \t tab, \n line feed)
//   NAME.expected.txt  the exact output lines, LF-separated, trailing blanks significant
// The document is loaded from a copy in a temporary folder whose last-write time is fixed at
// 2024/01/05 9:03:07 local time, so that "$FTIME" has the same value on every machine.
//
// The second half loads the Shift_JIS sample and its EUC-JP twin without a declaration:
// whichever way the character set is found, both must give the same text.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/converter.h"
#include "load/loader.h"
#include "engine/settings.h"
#include "util/string_list.h"
#include "util/text.h"
#include "util/utf.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = QUILLET_SOURCE_DIR "/tests/engine/golden";

StringList ReadUtf8Lines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return SplitLines(FromUtf8(bytes));
}

std::vector<std::string> GoldenDocuments() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kGoldenDir))
    if (entry.path().extension() == ".html") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A line as the failure report shows it: between bars, so that trailing blanks stay visible,
// with tabs spelt out.
std::string Shown(const Text& line) {
  std::string out = "|";
  for (char ch : ToUtf8(line)) out += ch == '\t' ? std::string("\\t") : std::string(1, ch);
  return out + "|";
}

// A line diff (longest common subsequence) of the expected and the actual output: "-" for an
// expected line that is missing (numbered as in the expected file), "+" for an actual line that
// was not expected (numbered as in the output), two lines of context around each change.
std::string LineDiff(const StringList& expected, const StringList& actual) {
  const size_t n = expected.size(), m = actual.size();
  std::vector<std::vector<size_t>> common(n + 1, std::vector<size_t>(m + 1, 0));
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      common[i][j] = expected[i] == actual[j] ? common[i + 1][j + 1] + 1
                                              : std::max(common[i + 1][j], common[i][j + 1]);

  struct Row {
    char kind;  // ' ', '-', '+'
    size_t line;
    const Text* text;
  };
  std::vector<Row> rows;
  size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && expected[i] == actual[j]) {
      rows.push_back({' ', j + 1, &actual[j]}), ++i, ++j;
    } else if (i < n && (j == m || common[i + 1][j] >= common[i][j + 1])) {
      rows.push_back({'-', i + 1, &expected[i]}), ++i;
    } else {
      rows.push_back({'+', j + 1, &actual[j]}), ++j;
    }
  }

  constexpr size_t kContext = 2;
  std::string out;
  size_t lastShown = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    size_t from = r >= kContext ? r - kContext : 0, to = std::min(rows.size(), r + kContext + 1);
    bool nearChange = std::any_of(rows.begin() + from, rows.begin() + to,
                                  [](const Row& row) { return row.kind != ' '; });
    if (!nearChange) continue;
    if (!out.empty() && r > lastShown + 1) out += "...\n";
    out += std::string(1, rows[r].kind) + " " + std::to_string(rows[r].line) + "\t" +
           Shown(*rows[r].text) + "\n";
    lastShown = r;
  }
  return out;
}

// 2024/01/05 9:03:07 in the local time zone, the time "$FTIME" shows for every document.
fs::file_time_type FixedFileTime() {
  std::tm local{};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 5;
  local.tm_hour = 9;
  local.tm_min = 3;
  local.tm_sec = 7;
  local.tm_isdst = -1;
  auto system = std::chrono::system_clock::from_time_t(std::mktime(&local));
  return std::chrono::file_clock::from_sys(system);
}

// A temporary folder for one test, removed at its end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "quillet-golden-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class Golden : public testing::TestWithParam<std::string> {};

TEST_P(Golden, ConvertsAsExpected) {
  const std::string& name = GetParam();
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const fs::path document = folder.path() / (name + ".html");
  fs::copy_file(kGoldenDir / (name + ".html"), document);
  fs::last_write_time(document, FixedFileTime());

  Converter cv;
  static_cast<ConvertSettings&>(cv) = WindowDefaultSettings();
  cv.AppDir = FromUtf8(folder.path().string());
  for (const Text& line : ReadUtf8Lines(kGoldenDir / (name + ".options"))) {
    if (line.empty()) continue;
    const size_t eq = line.find(u'=');
    ASSERT_NE(eq, Text::npos) << "option without a value: " << ToUtf8(line);
    ASSERT_TRUE(SetSettingByName(cv, line.substr(0, eq), DecodeEscapes(line.substr(eq + 1))))
        << "unknown option " << ToUtf8(line);
  }

  ASSERT_TRUE(LoadDocument(cv, FromUtf8(document.string())));
  cv.ConvertDocument();

  // QUILLET_UPDATE_GOLDEN=1 writes the outputs as the new expectations (read them over
  // before committing them).
  if (std::getenv("QUILLET_UPDATE_GOLDEN")) {
    std::ofstream out(kGoldenDir / (name + ".expected.txt"), std::ios::binary);
    for (const Text& line : cv.OutLines) out << ToUtf8(line) << "\n";
  }
  const StringList expected = ReadUtf8Lines(kGoldenDir / (name + ".expected.txt"));
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(cv.OutLines == expected) << name << ".html, - expected, + actual:\n"
                                       << LineDiff(expected, cv.OutLines);
}

// The document name as a test name: letters and digits only.
std::string DocumentId(const testing::TestParamInfo<std::string>& info) {
  std::string id = info.param;
  std::replace_if(id.begin(), id.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
  return id;
}

INSTANTIATE_TEST_SUITE_P(Documents, Golden, testing::ValuesIn(GoldenDocuments()), DocumentId);

// The same page in Shift_JIS (declared in META) and in EUC-JP (found from the bytes).
TEST(JapaneseSamples, GiveTheSameTextWhicheverWayTheirEncodingIsFound) {
  auto convert = [](const char* file) {
    Converter cv;
    static_cast<ConvertSettings&>(cv) = WindowDefaultSettings();
    EXPECT_TRUE(LoadDocument(cv, FromUtf8(std::string(QUILLET_SOURCE_DIR "/samples/") + file))) << file;
    cv.ConvertDocument();
    return std::make_pair(cv.Title, cv.OutLines);
  };
  const auto [sjisTitle, sjisLines] = convert("sample-sjis.html");
  const auto [eucTitle, eucLines] = convert("sample-eucjp-nometa.html");

  EXPECT_EQ(ToUtf8(sjisTitle), "図書館の利用案内");
  EXPECT_EQ(ToUtf8(eucTitle), "図書館の利用案内");
  ASSERT_FALSE(sjisLines.empty());
  EXPECT_EQ(ToUtf8(sjisLines.front()), "●図書館の利用案内");
  EXPECT_TRUE(sjisLines == eucLines) << LineDiff(sjisLines, eucLines);
}

}  // namespace
}  // namespace quillet
