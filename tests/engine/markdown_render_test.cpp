// The Markdown output as a reader sees it: rendered by a CommonMark renderer (cmark), every
// word of the plain output must still stand as a word of its own. A mark written against the
// word before it ("the**bold**", "see[this](…)") merges the two words in the rendering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/converter.h"
#include "load/loader.h"
#include "engine/settings.h"
#include "tests/support/process_runner.h"
#include "tests/support/temp_dir.h"
#include "util/string_list.h"
#include "util/text.h"
#include "util/utf.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = QUILLET_SOURCE_DIR "/tests/engine/golden";

// Name=Value lines, escape-decoded, applied over the window defaults.
void ApplyOptions(Converter& cv, const fs::path& optionsFile) {
  std::ifstream in(optionsFile, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const Text& line : SplitLines(FromUtf8(bytes))) {
    const size_t eq = line.find(u'=');
    if (eq == Text::npos) continue;
    ASSERT_TRUE(SetSettingByName(cv, line.substr(0, eq), DecodeEscapes(line.substr(eq + 1))))
        << ToUtf8(line);
  }
}

// The document's text in the plain form with every mark, bracket and address left out, so
// that only the words of the document remain.
const char* const kBareText[] = {
    "Markdown=0", "InsertLink=0", "UseAltStr=0", "AddImgSrc=0", "B_BraStr=", "B_KetStr=",
    "I_BraStr=",  "I_KetStr=",    "U_BraStr=",   "U_KetStr=",   "H1Str=",    "H2Str=",
    "H3Str=",     "H4Str=",       "H5Str=",      "H6Str=",      "UlMarkStr=- ", "CellSepStr= ",
    "HrLineStr=", "InsLineStr=",  "ForceCr=0",   "OutputCodePage=65001"};

std::string Convert(const std::string& name, bool markdown) {
  Converter cv;
  static_cast<ConvertSettings&>(cv) = WindowDefaultSettings();
  if (markdown) {
    ApplyOptions(cv, kGoldenDir / "markdown.options");
  } else {
    for (const char* option : kBareText) {
      const Text line = FromUtf8(option);
      const size_t eq = line.find(u'=');
      EXPECT_TRUE(SetSettingByName(cv, line.substr(0, eq), line.substr(eq + 1))) << option;
    }
  }
  EXPECT_TRUE(LoadDocument(cv, FromUtf8((kGoldenDir / (name + ".html")).string())));
  cv.ConvertDocument();
  std::string text;
  for (const Text& line : cv.OutLines) {
    // Markdown numbers list items in decimal, and the renderer numbers them its own way:
    // the plain form's item numbers ("3.", "c.", "iv.") are no words of the document.
    if (!markdown) {
      const std::string plain = ToUtf8(line);
      const size_t start = plain.find_first_not_of(' ');
      const size_t dot = plain.find(". ", start == std::string::npos ? 0 : start);
      const bool number = start != std::string::npos && dot != std::string::npos && dot > start &&
                          dot - start <= 4 &&
                          std::all_of(plain.begin() + long(start), plain.begin() + long(dot),
                                      [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)); });
      text += (number ? plain.substr(dot + 2) : plain) + "\n";
      continue;
    }
    text += ToUtf8(line) + "\n";
    // A "<br>" line starts an HTML block, which takes the lines after it up to the next
    // empty line as raw HTML, unparsed; an empty line after it lets them be read as Markdown.
    if (markdown && line == u"<br>") text += "\n";
  }
  return text;
}

// Whether an HTML tag of cmark's output is one of the inline elements it writes, which
// stand inside words as they do in the plain text ("<strong>find</strong>(1)").
bool IsInlineTag(const std::string& tag) {
  size_t start = tag[1] == '/' ? 2 : 1;
  size_t end = tag.find_first_of(" />", start);
  const std::string name = tag.substr(start, end - start);
  return name == "a" || name == "strong" || name == "em" || name == "code" || name == "del" || name == "img";
}

// The text of rendered HTML: tags dropped, the entities cmark writes decoded.
std::string HtmlText(const std::string& html) {
  std::string text;
  for (size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      const size_t end = std::min(html.find('>', i), html.size() - 1) + 1;
      if (!IsInlineTag(html.substr(i, end - i))) text += ' ';  // block tags end words
      i = end;
      continue;
    }
    text += html[i++];
  }
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  for (const auto& [entity, ch] : entities)
    for (size_t at; (at = text.find(entity)) != std::string::npos;) text.replace(at, strlen(entity), ch);
  return text;
}

// Words split at white space, with the punctuation at their ends dropped.
std::set<std::string> Words(const std::string& text) {
  std::set<std::string> words;
  const std::string punctuation = ".,:;!?()[]{}\"'*_~|-#>";
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    size_t end = i;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    std::string word = text.substr(i, end - i);
    i = end;
    while (!word.empty() && punctuation.find(word.back()) != std::string::npos) word.pop_back();
    size_t lead = 0;
    while (lead < word.size() && punctuation.find(word[lead]) != std::string::npos) ++lead;
    word.erase(0, lead);
    if (!word.empty()) words.insert(word);
  }
  return words;
}

class RenderedMarkdown : public ::testing::TestWithParam<std::string> {};

TEST_P(RenderedMarkdown, KeepsEveryWordOfThePlainText) {
  const std::string& name = GetParam();
  testing::TempDir dir("markdown-render");
  const std::string markdownFile = dir.Write(name + ".md", Convert(name, true));

  testing::ProcessOptions options;
  options.Environment = testing::EnvironmentWith({});
  const testing::ProcessResult rendered =
      testing::RunProcess("/usr/bin/cmark", {"--to", "html", "--unsafe", markdownFile}, options);
  ASSERT_EQ(rendered.ExitCode, 0) << "cmark (Debian package cmark) is needed: " << rendered.Err;

  const std::set<std::string> renderedWords = Words(HtmlText(rendered.Out));
  std::vector<std::string> lost;
  for (const std::string& word : Words(Convert(name, false))) {
    // The numbers of ordered lists become the renderer's own list numbering.
    const bool number = std::all_of(word.begin(), word.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); });
    if (!number && !renderedWords.count(word)) lost.push_back(word);
  }
  EXPECT_TRUE(lost.empty()) << name << ": words of the plain text missing from the rendering: "
                            << ::testing::PrintToString(lost) << "\nrendered:\n" << rendered.Out;
}

INSTANTIATE_TEST_SUITE_P(Golden, RenderedMarkdown,
                         ::testing::Values("japanese", "manual", "markdown", "news"));

}  // namespace
}  // namespace quillet
