// Detecting the code page of 32 MB of Shift_JIS, EUC-JP and UTF-8 text.
#include <benchmark/benchmark.h>

#include <string>

#include "codec/detector.h"

namespace quillet::bench {

// Generated Japanese text in `codePage` (932, 20932, 50220 or 65001), without a byte-order
// mark; shared with the code page benchmarks in codepage_bench.cpp.
const std::string& EncodedText(int codePage);

namespace {

void BM_DetectCodePage(benchmark::State& state) {
  const int codePage = static_cast<int>(state.range(0));
  const std::string& bytes = EncodedText(codePage);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (DetectCodePage(data, bytes.size()) != codePage) {
    state.SkipWithError("detected the wrong code page");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(DetectCodePage(data, bytes.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DetectCodePage)
    ->Arg(932)
    ->Arg(20932)
    ->Arg(50220)
    ->Arg(65001)
    ->Unit(benchmark::kMillisecond);

// A whole buffer of valid UTF-8 is the longest walk of the UTF-8 test.
void BM_CountUtf8Sequences(benchmark::State& state) {
  const std::string& bytes = EncodedText(65001);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (auto _ : state) {
    benchmark::DoNotOptimize(CountUtf8Sequences(data, bytes.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CountUtf8Sequences)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace quillet::bench
