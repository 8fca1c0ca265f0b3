// Breaking by words and the Japanese rules, checked over every corpus document at several
// widths: the broken lines give the unbroken text back, each line fits the width unless it
// holds one unbreakable unit or a hanging full stop, and no line starts with a character
// that no line may start with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/converter.h"
#include "layout/display_width.h"
#include "layout/line_breaker.h"
#include "load/loader.h"
#include "util/text.h"
#include "util/utf.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

fs::path CorpusFolder() {
  for (const char* up : {"/../shared/corpus", "/../../shared/corpus"}) {
    const fs::path folder = fs::path(QUILLET_SOURCE_DIR + std::string(up));
    if (fs::exists(folder / "manifest.tsv")) return folder;
  }
  return {};
}

std::vector<fs::path> CorpusFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  std::ifstream in(folder / "manifest.tsv");
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) files.push_back(folder / line.substr(0, line.find('\t')));
  return files;
}

bool IsHangingMark(char16_t c) { return c == u'。' || c == u'、' || c == u'，' || c == u'．' || c == u'｡' || c == u'､'; }

TextView WithoutEndSpaces(TextView piece) {
  while (!piece.empty() && piece.back() == u' ') piece.remove_suffix(1);
  return piece;
}

// Whether the piece, its end spaces left out, holds no line-break opportunity before a
// character that may start a line: one word or address that had to be cut by width.
bool IsOneUnit(LineBreaker& breaker, TextView piece) {
  const TextView unit = WithoutEndSpaces(piece);
  if (!breaker.SetText(unit)) return false;
  for (size_t p = breaker.NextOpportunity(0); p < unit.size(); p = breaker.NextOpportunity(p))
    if (!LineBreaker::StartProhibited(unit, p)) return false;
  return true;
}

// Checks the pieces [first, last) of one unbroken line.
void CheckPieces(const StringList& pieces, size_t first, size_t last, int width, LineBreaker& breaker) {
  for (size_t i = first; i < last; ++i) {
    const TextView piece = pieces[i];
    const int columns = DisplayWidth(WithoutEndSpaces(piece));
    const bool hangs = !WithoutEndSpaces(piece).empty() && IsHangingMark(WithoutEndSpaces(piece).back()) &&
                       columns - 2 <= width;
    if (columns > width && !hangs) {
      EXPECT_TRUE(IsOneUnit(breaker, piece)) << "too wide: " << ToUtf8(piece);
    }
    if (i > first) {
      EXPECT_FALSE(LineBreaker::StartProhibited(piece, 0)) << "starts a line: " << ToUtf8(piece) << " after " << ToUtf8(pieces[i - 1]);
    }
  }
}

StringList Convert(const fs::path& file, int width, bool forceCr, bool byWords) {
  Converter cv;
  static_cast<ConvertSettings&>(cv) = WindowDefaultSettings();
  cv.LineWidth = width;
  cv.ForceCr = forceCr;
  cv.FrcCrKinsoku = byWords;
  if (!LoadDocument(cv, FromUtf8(file.string()))) return {};
  cv.ConvertDocument();
  return cv.OutLines;
}

TEST(WordWrapCorpus, BrokenLinesKeepTheTextFitAndStartRight) {
  const fs::path folder = CorpusFolder();
  if (folder.empty()) GTEST_SKIP() << "no corpus beside the sources";
  ASSERT_TRUE(LineBreaker::Available());
  LineBreaker breaker;
  int documents = 0;
  for (const fs::path& file : CorpusFiles(folder)) {
    SCOPED_TRACE(file.string());
    for (const int width : {10, 37, 80}) {
      SCOPED_TRACE(width);
      const StringList whole = Convert(file, width, false, false);  // rules and centring follow the width
      const StringList pieces = Convert(file, width, true, true);
      // Preformatted lines are never broken: the lines that breaking by width leaves too wide.
      std::set<Text> preformatted;
      for (const Text& line : Convert(file, width, true, false))
        if (DisplayWidth(line) > width) preformatted.insert(line);
      size_t next = 0;
      for (const Text& line : whole) {
        const size_t first = next;
        Text joined;
        while (next < pieces.size() && (next == first || joined.size() < line.size())) joined += pieces[next++];
        ASSERT_EQ(ToUtf8(joined), ToUtf8(line)) << "line " << first;
        if (!preformatted.contains(line)) CheckPieces(pieces, first, next, width, breaker);
      }
      EXPECT_EQ(next, pieces.size());
    }
    ++documents;
  }
  EXPECT_GT(documents, 100);
}

}  // namespace
}  // namespace quillet
