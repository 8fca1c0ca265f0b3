// Runs the behaviour fixtures in tests/engine/fixtures/*.txt.
//
// A file holds cases, each:
//   ## title
//   HTML input lines
//   .
//   expected output lines (exact, trailing blanks included)
//   .
//   Name=Value option lines (values escape-decoded: \s space, \t tab, \n line feed)
// Options set converter settings or document fields by name; "Rule=" adds a replacement row.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/converter.h"
#include "engine/rules.h"
#include "util/string_list.h"
#include "util/text.h"
#include "util/utf.h"

namespace quillet {
namespace {

// One case of a fixture file. The line is the 1-based number of its title, and the options keep
// their file order and repeats, so one case can add several replacement rows.
struct FixtureCase {
  std::string file;
  int line = 0;
  std::string title;
  StringList input, expected;
  std::vector<std::pair<Text, Text>> options;
};

// GoogleTest finds this by argument-dependent lookup and prints it for the parameter; without it a
// failure would show the struct as raw bytes.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file << ":" << c.line; }

StringList ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return SplitLines(FromUtf8(bytes));
}

// Walks the lines through the sections input, expected, options. Lines before the first title are
// skipped, and the next title ends the options.
std::vector<FixtureCase> ParseFile(const std::filesystem::path& path) {
  enum Section { kNone, kInput, kExpected, kOptions } section = kNone;
  std::vector<FixtureCase> cases;
  StringList lines = ReadLines(path);
  for (size_t i = 0; i < lines.size(); ++i) {
    const Text& line = lines[i];
    // A title counts only outside the input and expected sections, so expected Markdown may itself
    // hold lines that start with "## ".
    if (line.starts_with(u"## ") && section != kInput && section != kExpected) {
      cases.push_back({path.filename().string(), int(i + 1), ToUtf8(line.substr(3)), {}, {}, {}});
      section = kInput;
    } else if (section == kInput || section == kExpected) {
      // The first lone "." closes the input and the second the expected output, so neither section
      // can contain such a line.
      if (line == u".") {
        section = section == kInput ? kExpected : kOptions;
      } else {
        (section == kInput ? cases.back().input : cases.back().expected).push_back(line);
      }
    } else if (section == kOptions && !line.empty()) {
      // Only the first "=" splits: "Rule=a=b" gives the name Rule and the value "a=b". Without any
      // "=", the whole line is the name and the value is empty.
      size_t eq = line.find(u'=');
      cases.back().options.emplace_back(line.substr(0, eq),
                                        eq == Text::npos ? Text() : DecodeEscapes(line.substr(eq + 1)));
    }
  }
  return cases;
}

std::vector<FixtureCase> AllCases() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(QUILLET_SOURCE_DIR "/tests/engine/fixtures"))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  // Directory iteration has no defined order; sorting keeps the order of the cases the same on
  // every machine.
  std::sort(files.begin(), files.end());
  std::vector<FixtureCase> cases;
  for (const auto& file : files) {
    auto more = ParseFile(file);
    cases.insert(cases.end(), more.begin(), more.end());
  }
  return cases;
}

// Sets a document field of the converter; false when the name is not one.
bool SetDocumentField(Converter& cv, const Text& name, const Text& value) {
  struct Field {
    std::u16string_view name;
    Text Converter::*member;
  };
  static const Field kFields[] = {{u"SourcePath", &Converter::SourcePath}, {u"SourceUrl", &Converter::SourceUrl},
                                  {u"SourceTime", &Converter::SourceTime}, {u"SiteRoot", &Converter::SiteRoot},
                                  {u"UrlScheme", &Converter::UrlScheme},   {u"BaseUrl", &Converter::BaseUrl}};
  for (const Field& field : kFields)
    if (field.name == name) {
      cv.*field.member = value;
      return true;
    }
  return false;
}

// Bars make trailing blanks visible, and comparing one multi-line string lets GoogleTest print a
// line diff.
std::string Show(const StringList& lines) {
  std::string out;
  for (const Text& line : lines) out += "|" + ToUtf8(line) + "|\n";
  return out;
}

class Fixture : public testing::TestWithParam<FixtureCase> {};

TEST_P(Fixture, ConvertsAsExpected) {
  const FixtureCase& c = GetParam();
  SCOPED_TRACE(c.file + ":" + std::to_string(c.line) + " " + c.title);
  Converter cv;
  // Assigns the settings base alone, and before the options, which would otherwise be overwritten
  // by the defaults.
  static_cast<ConvertSettings&>(cv) = WindowDefaultSettings();
  RuleList rules;
  for (const auto& [name, value] : c.options) {
    // Rule is tested first because it goes to the rule list; other names are tried as a setting,
    // then as a document field, and one that is neither ends the case.
    if (name == u"Rule")
      rules.AddRow(value);
    else
      ASSERT_TRUE(SetSettingByName(cv, name, value) || SetDocumentField(cv, name, value))
          << "unknown option " << ToUtf8(name);
  }
  cv.SourceLines = c.input;
  cv.ConvertDocument(&rules);
  EXPECT_EQ(Show(cv.OutLines), Show(c.expected));
}

std::string CaseName(const testing::TestParamInfo<FixtureCase>& info) {
  std::string name = info.param.file.substr(0, info.param.file.find('.')) + "_line" + std::to_string(info.param.line);
  std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Fixture, testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace quillet
