// Character-reference decoding on text dense with references. Throughput counts the UTF-16
// bytes of the input (1 MiB per iteration).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/references.h"

namespace quillet {
namespace {

constexpr size_t kInputBytes = 1 << 20;

// Lines of about 80 units as the converter hands them over, with a reference every few words.
std::vector<Text> DenseLines() {
  static const Text pieces[] = {
      u"&nbsp;", u"本文の", u"&amp;", u"&#169;", u"text ", u"&#x263A;", u"&lt;b&gt;", u"&mdash;",
      u"&Alpha;", u"&#12354;", u"&amp;lt;", u"&unknown;", u"a & b ", u"&#;", u"&euro;", u"; # ",
  };
  std::vector<Text> lines(1);
  size_t units = 0, next = 0;
  while (units < kInputBytes / 2) {
    const Text& piece = pieces[next++ % std::size(pieces)];
    if (lines.back().size() + piece.size() > 80) lines.emplace_back();
    lines.back() += piece;
    units += piece.size();
  }
  return lines;
}

void RunLines(benchmark::State& state, bool markdown) {
  const std::vector<Text> lines = DenseLines();
  size_t bytes = 0;
  for (const Text& line : lines) bytes += line.size() * sizeof(char16_t);
  for (auto _ : state) {
    for (const Text& line : lines) benchmark::DoNotOptimize(DecodeEntities(line, markdown));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_DecodeEntitiesLines(benchmark::State& state) { RunLines(state, false); }
void BM_DecodeEntitiesLinesMarkdown(benchmark::State& state) { RunLines(state, true); }

// One long line: the passes must stay linear in its length.
void BM_DecodeEntitiesOneLine(benchmark::State& state) {
  Text text;
  for (const Text& line : DenseLines()) text += line;
  for (auto _ : state) benchmark::DoNotOptimize(DecodeEntities(text, false));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
}

BENCHMARK(BM_DecodeEntitiesLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeEntitiesLinesMarkdown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeEntitiesOneLine)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillet
