// The HTML help manual: every page a help context opens exists, and no page has a broken
// link, a missing anchor, a missing image or stylesheet, or a link out of the manual's folder
// (which an installed manual would not have beside it).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/settings/app_paths.h"
#include "tests/support/temp_dir.h"  // ReadFile
#include "util/utf.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

const fs::path kHelpDir = fs::path(QUILLET_SOURCE_DIR) / "help";

struct Page {
  std::set<std::string> ids;
  std::vector<std::string> references;  // href and src values, as written
};

std::string Unescaped(std::string value) {
  for (size_t at; (at = value.find("&amp;")) != std::string::npos;) value.replace(at, 5, "&");
  return value;
}

// The attributes of the page's tags; text that shows markup is escaped and has no tags.
Page ReadPage(const fs::path& path, std::vector<std::string>& problems) {
  static const std::regex kTag(R"re(<[A-Za-z][^>]*>)re");
  static const std::regex kAttribute(R"re(\s(id|href|src)\s*=\s*"([^"]*)")re", std::regex::icase);
  Page page;
  const std::string text = testing::ReadFile(path.string());
  for (std::sregex_iterator tag(text.begin(), text.end(), kTag), end; tag != end; ++tag) {
    const std::string tagText = tag->str();
    for (std::sregex_iterator it(tagText.begin(), tagText.end(), kAttribute); it != end; ++it) {
      const std::string name = (*it)[1], value = Unescaped((*it)[2]);
      if (name != "id") {
        page.references.push_back(value);
      } else if (!page.ids.insert(value).second) {
        problems.push_back(path.filename().string() + ": the id \"" + value + "\" twice");
      }
    }
  }
  return page;
}

bool IsExternal(const std::string& reference) {
  return reference.starts_with("http://") || reference.starts_with("https://") || reference.starts_with("mailto:");
}

std::map<fs::path, Page> ReadManual(std::vector<std::string>& problems) {
  std::map<fs::path, Page> pages;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kHelpDir))
    if (entry.path().extension() == ".html") pages[entry.path().lexically_normal()] = ReadPage(entry.path(), problems);
  return pages;
}

// The problem with one reference of `from`, or an empty text.
std::string CheckReference(const fs::path& from, const std::string& reference, const std::map<fs::path, Page>& pages) {
  const std::string where = from.filename().string() + ": \"" + reference + "\"";
  if (IsExternal(reference)) return {};
  const size_t hash = reference.find('#');
  const std::string file = reference.substr(0, hash);
  const fs::path target = file.empty() ? from : (from.parent_path() / file).lexically_normal();
  const fs::path inside = target.lexically_relative(kHelpDir);
  if (inside.empty() || *inside.begin() == "..") return where + " leads out of the manual";
  if (!fs::is_regular_file(target)) return where + " names no file";
  if (hash == std::string::npos) return {};
  const auto page = pages.find(target);
  if (page == pages.end()) return where + " has an anchor in a file that is no page";
  if (!page->second.ids.contains(reference.substr(hash + 1))) return where + " names a missing anchor";
  return {};
}

TEST(HelpManual, EveryLinkAnchorAndImageIsThere) {
  std::vector<std::string> problems;
  const std::map<fs::path, Page> pages = ReadManual(problems);
  ASSERT_FALSE(pages.empty());
  for (const auto& [path, page] : pages) {
    for (const std::string& reference : page.references) {
      if (std::string problem = CheckReference(path, reference, pages); !problem.empty()) problems.push_back(problem);
    }
  }
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

TEST(HelpManual, EveryHelpContextOpensAPageOfTheSourceTree) {
  for (int context : {0, 4, 5, 12, 6, 7, 8}) {
    SCOPED_TRACE(context);
    const fs::path page = ToUtf8(HelpPagePath(context));
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(fs::weakly_canonical(page).parent_path(), fs::weakly_canonical(kHelpDir));
  }
}

// The checker itself, on references from the real contents page: one good and one bad
// reference of each kind.
TEST(HelpManualChecker, FindsEachKindOfFault) {
  std::vector<std::string> problems;
  const std::map<fs::path, Page> pages = ReadManual(problems);
  const fs::path index = kHelpDir / "index.html";
  EXPECT_EQ(CheckReference(index, "conversion.html#lines", pages), "");
  EXPECT_EQ(CheckReference(index, "https://example.org/", pages), "");
  EXPECT_NE(CheckReference(index, "conversion.html#no-such-anchor", pages), "");
  EXPECT_NE(CheckReference(index, "#no-such-anchor", pages), "");
  EXPECT_NE(CheckReference(index, "no-such-page.html", pages), "");
  EXPECT_NE(CheckReference(index, "images/no-such-picture.png", pages), "");
  EXPECT_NE(CheckReference(index, "../README.md", pages), "");
}

}  // namespace
}  // namespace quillet
