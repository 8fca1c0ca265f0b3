// Conversion speed on generated documents of about 1, 8 and 32 MB, and on the UTF-8
// documents of the shared corpus when it is present. Time per MB must stay flat across
// sizes: the converter is one linear pass.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

#include "engine/converter.h"
#include "util/string_list.h"
#include "util/utf.h"

namespace quillet {
namespace {

// A mix of what real pages hold: paragraphs, nested containers, long lines without block
// tags, runs of blank lines, comments and scripts.
Text PlainBlock(int i) {
  Text n = FromUtf8(std::to_string(i));
  return u"<div class=\"c" + n + u"\"><p>Paragraph " + n +
         u" with <b>bold</b> and <i>italic</i> text, 日本語の文章も含みます。</p>\n"
         u"<!-- a comment " + n + u" -->\n<script>var x = " + n + u"; if (a < b) {}</script>\n"
         u"<blockquote><center><div align=right>nested " + n + u"</div></center></blockquote>\n"
         u"long line " + Text(300, u'w') + u" without block tags " + Text(200, u'x') + u"\n"
         u"<br><br><br><br><br><br><br>\n\n\n\n</div>\n";
}

// Lists, tables, links and references, for the full set of element handlers.
Text RichBlock(int i) {
  Text n = FromUtf8(std::to_string(i));
  return u"<h2>Section " + n + u" &amp; more</h2>\n<ul><li>one &copy; &nbsp; &#x263A;<ol type=i start=3>"
         u"<li>roman</li><li>two &mdash; &lt;tag&gt;</li></ol></li><li>three</li></ul>\n"
         u"<table><caption>Table " + n + u"</caption><tr><th>a</th><th>b</th></tr><tr><td>1</td><td>"
         u"<a href=\"https://example.com/p" + n + u"\">link</a></td></tr></table>\n"
         u"<dl><dt>term</dt><dd>definition &hellip; &eacute;</dd></dl>\n"
         u"<p>see <a href=\"page" + n + u".html#x\">page</a> <img src=\"i.png\" alt=\"pic\"> &#12354;&#x3044;</p>\n"
         u"<pre>  pre  text\n\n  more</pre><hr width=50%>\n";
}

StringList Generate(size_t bytes, bool rich) {
  Text doc;
  for (int i = 0; doc.size() * 2 < bytes; ++i) doc += rich ? RichBlock(i) : PlainBlock(i);
  return SplitLines(doc);
}

void Convert(benchmark::State& state, const StringList& lines, bool markdown, bool rich) {
  Converter cv;
  static_cast<ConvertSettings&>(cv) = WindowDefaultSettings();
  cv.Markdown = markdown;
  cv.InsertLink = cv.UseAltStr = cv.AddImgSrc = rich;
  cv.SourceLines = lines;
  size_t bytes = 0;
  for (const Text& line : lines) bytes += ToUtf8(line).size() + 1;
  for (auto _ : state) {
    cv.OutLines.clear();
    cv.ConvertDocument();
    benchmark::DoNotOptimize(cv.OutLines.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// Each generated document is made once and shared by every benchmark that converts it.
const StringList& Document(int64_t megabytes, bool rich) {
  static std::map<std::pair<int64_t, bool>, StringList> cache;
  StringList& lines = cache[{megabytes, rich}];
  if (lines.empty()) lines = Generate(size_t(megabytes) << 20, rich);
  return lines;
}

void BM_ConvertPlain(benchmark::State& state) {
  Convert(state, Document(state.range(0), false), false, false);
}
BENCHMARK(BM_ConvertPlain)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_ConvertRich(benchmark::State& state) { Convert(state, Document(state.range(0), true), false, true); }
BENCHMARK(BM_ConvertRich)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_ConvertRichMarkdown(benchmark::State& state) {
  Convert(state, Document(state.range(0), true), true, true);
}
BENCHMARK(BM_ConvertRichMarkdown)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

// The UTF-8 documents of the shared corpus, all converted in one iteration.
void BM_ConvertCorpusUtf8(benchmark::State& state) {
  static std::vector<StringList> documents = [] {
    std::vector<StringList> docs;
    std::filesystem::path root = QUILLET_SOURCE_DIR "/../shared/corpus";
    std::ifstream manifest(root / "manifest.tsv");
    std::string line;
    while (std::getline(manifest, line)) {
      auto tab = line.find('\t');
      if (tab == std::string::npos) continue;
      std::string encoding = line.substr(tab + 1);
      encoding = encoding.substr(0, encoding.find('\t'));
      if (encoding != "UTF-8" && encoding != "US-ASCII") continue;
      std::ifstream in(root / line.substr(0, tab), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!bytes.empty()) docs.push_back(SplitLines(FromUtf8(bytes)));
    }
    return docs;
  }();
  if (documents.empty()) {
    state.SkipWithError("corpus not found");
    return;
  }
  size_t bytes = 0;
  for (const auto& doc : documents)
    for (const Text& line : doc) bytes += ToUtf8(line).size() + 1;
  Converter cv;
  static_cast<ConvertSettings&>(cv) = WindowDefaultSettings();
  for (auto _ : state) {
    for (const auto& doc : documents) {
      cv.SourceLines = doc;
      cv.OutLines.clear();
      cv.ConvertDocument();
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_ConvertCorpusUtf8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillet
