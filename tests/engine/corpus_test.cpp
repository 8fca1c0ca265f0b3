// Real and transcoded documents with known encodings: every one is loaded, and its text is
// compared with iconv's decoding of the file in its true encoding. A table per encoding is
// printed. Only a document whose META names its true encoding must come out right; the
// others show how well detection does.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/converter.h"
#include "codec/detector.h"
#include "load/loader.h"
#include "util/text.h"
#include "util/utf.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

struct CorpusEntry {
  std::string File;
  std::string TrueEncoding;
  std::string MetaCharset;
};

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
  return fields;
}

std::vector<CorpusEntry> ReadManifest(const fs::path& path) {
  std::ifstream in(path);
  std::vector<CorpusEntry> entries;
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() >= 5) entries.push_back({fields[0], fields[1], fields[4]});
  }
  return entries;
}

// iconv's reading of a whole file; false when the bytes are not valid in that encoding.
// The corpus is Python's strict JIS tables; code page 932 is the closest reading in iconv
// that keeps 0x5C and 0x7E as ASCII.
bool DecodeWithIconv(const std::string& bytes, const std::string& trueEncoding, Text& text) {
  static const std::map<std::string, const char*> kIconvNames = {
      {"Shift_JIS", "CP932"}, {"EUC-JP", "EUC-JP"},  {"ISO-2022-JP", "ISO-2022-JP"},
      {"UTF-8", "UTF-8"},     {"US-ASCII", "UTF-8"}, {"UTF-16LE", "UTF-16"},
  };
  const auto name = kIconvNames.find(trueEncoding);
  if (name == kIconvNames.end()) return false;
  const iconv_t cd = iconv_open("UTF-16LE", name->second);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string out(bytes.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const bool ok = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  const size_t produced = out.size() - outLeft;
  text.assign(reinterpret_cast<const char16_t*>(out.data()), produced / 2);
  if (!text.empty() && text.front() == u'\uFEFF') text.erase(0, 1);
  return ok;
}

// Code page 932 and the JIS tables map a few codes to different characters.
char16_t FoldMappingVariant(char16_t c) {
  switch (c) {
    case u'\u301C': return u'\uFF5E';  // wave dash
    case u'\u2016': return u'\u2225';  // double vertical line
    case u'\u2212': return u'\uFF0D';  // minus sign
    case u'\u00A2': return u'\uFFE0';  // cent sign
    case u'\u00A3': return u'\uFFE1';  // pound sign
    case u'\u00AC': return u'\uFFE2';  // not sign
    default: return c;
  }
}

Text FoldMappingVariants(Text text) {
  for (char16_t& c : text) c = FoldMappingVariant(c);
  return text;
}

Text NormalisedText(const StringList& lines) {
  return FoldMappingVariants(JoinLines(lines, u"\n"));
}

// The names the loader maps itself; for these a right declaration must give the right text.
bool MetaNamesTrueEncoding(const CorpusEntry& entry) {
  const Text meta = UpperAscii(FromUtf8(entry.MetaCharset));
  if (meta == u"SHIFT_JIS" || meta == u"EUC-JP" || meta == u"ISO-2022-JP") {
    return meta == UpperAscii(FromUtf8(entry.TrueEncoding));
  }
  return meta == u"UTF-8" && (entry.TrueEncoding == "UTF-8" || entry.TrueEncoding == "US-ASCII");
}

struct EncodingRow {
  int Files = 0;
  int Same = 0;
  int Differing = 0;
  std::map<int, int> DetectorAnswers;
};

std::string ReadBytes(const fs::path& path) {
  std::string bytes(fs::file_size(path), '\0');
  std::ifstream(path, std::ios::binary)
      .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void PrintTable(const std::map<std::string, EncodingRow>& rows) {
  std::printf("%-12s %6s %6s %9s  detector answers (code page x files)\n", "encoding", "files",
              "same", "differing");
  for (const auto& [encoding, row] : rows) {
    std::string answers;
    for (const auto& [codePage, count] : row.DetectorAnswers) {
      answers += std::to_string(codePage) + " x" + std::to_string(count) + "  ";
    }
    std::printf("%-12s %6d %6d %9d  %s\n", encoding.c_str(), row.Files, row.Same, row.Differing,
                answers.c_str());
  }
}

TEST(Corpus, LoadedTextMatchesTheTrueEncoding) {
  const fs::path corpus = fs::path(QUILLET_SOURCE_DIR) / ".." / "shared" / "corpus";
  if (!fs::exists(corpus / "manifest.tsv")) GTEST_SKIP() << "no corpus at " << corpus;
  std::map<std::string, EncodingRow> rows;
  Converter cv;
  for (const CorpusEntry& entry : ReadManifest(corpus / "manifest.tsv")) {
    SCOPED_TRACE(entry.File);
    const fs::path path = corpus / entry.File;
    const std::string bytes = ReadBytes(path);
    EncodingRow& row = rows[entry.TrueEncoding];
    ++row.Files;
    ++row.DetectorAnswers[DetectCodePage(reinterpret_cast<const unsigned char*>(bytes.data()),
                                         bytes.size())];
    Text reference;
    ASSERT_TRUE(DecodeWithIconv(bytes, entry.TrueEncoding, reference)) << "reference decoding";
    ASSERT_TRUE(LoadDocument(cv, FromUtf8(path.string())));
    const bool same = NormalisedText(cv.SourceLines) == NormalisedText(SplitLines(reference));
    ++(same ? row.Same : row.Differing);
    if (MetaNamesTrueEncoding(entry)) {
      EXPECT_TRUE(same) << "declared " << entry.MetaCharset << ", loaded differently";
    }
  }
  PrintTable(rows);
}

}  // namespace
}  // namespace quillet
