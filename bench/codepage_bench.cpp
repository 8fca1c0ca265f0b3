// Decoding 32 MB of Japanese text from each input encoding, and encoding it to each
// output code page.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "codec/codepage.h"

namespace quillet::bench {

namespace {

constexpr size_t kTargetBytes = 32 * 1024 * 1024;

// Kanji of JIS level 1 as they occur in ordinary prose, plus kana, ASCII and punctuation,
// so that every code page can hold the whole text.
constexpr std::u16string_view kKanji =
    u"日本語文章漢字東京大阪山川田中時間年月週今何人生学校会社電話話題問題国家政治経済"
    u"世界地図書館読者新聞記事写真映画音楽美術歴史文化科学技術研究開発計画実行結果報告";
constexpr std::u16string_view kWords[] = {u"HTML", u" ", u"text", u"2024", u"、", u"。",
                                          u"「", u"」", u"（", u"）"};

// A small linear congruential generator: the same text on every run.
class Pick {
 public:
  size_t Below(size_t limit) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<size_t>(state_ >> 33) % limit;
  }

 private:
  std::uint64_t state_ = 42;
};

void AppendPiece(Pick& pick, std::u16string& text) {
  const size_t kind = pick.Below(10);
  if (kind < 4) {
    text += static_cast<char16_t>(u'ぁ' + pick.Below(u'ん' - u'ぁ' + 1));
  } else if (kind < 6) {
    text += static_cast<char16_t>(u'ァ' + pick.Below(u'ン' - u'ァ' + 1));
  } else if (kind < 9) {
    text += kKanji[pick.Below(kKanji.size())];
  } else {
    text += kWords[pick.Below(std::size(kWords))];
  }
}

}  // namespace

// About 32 MB as Shift_JIS: 16 M units of mostly two-byte characters, with a line break
// every 60 pieces.
const std::u16string& JapaneseText() {
  static const std::u16string text = [] {
    std::u16string generated;
    generated.reserve(kTargetBytes / 2 + 64);
    Pick pick;
    while (generated.size() < kTargetBytes / 2) {
      for (int i = 0; i < 60; ++i) AppendPiece(pick, generated);
      generated += u"\r\n";
    }
    return generated;
  }();
  return text;
}

// The text in `codePage`, without a byte-order mark.
const std::string& EncodedText(int codePage) {
  static std::string sjis = EncodeText(JapaneseText(), 932);
  static std::string euc = EncodeText(JapaneseText(), 20932);
  static std::string jis = EncodeText(JapaneseText(), 50220);
  static std::string utf8 = EncodeText(JapaneseText(), 65001).substr(3);
  switch (codePage) {
    case 20932: return euc;
    case 50220: return jis;
    case 65001: return utf8;
    default: return sjis;
  }
}

namespace {

void BM_Decode(benchmark::State& state) {
  const int codePage = static_cast<int>(state.range(0));
  const std::string& bytes = EncodedText(codePage);
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeBytes(bytes, codePage));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Decode)->Arg(932)->Arg(20932)->Arg(50220)->Arg(65001)->Unit(benchmark::kMillisecond);

// Bytes processed are the UTF-16 input: 32 MB.
void BM_Encode(benchmark::State& state) {
  const int codePage = static_cast<int>(state.range(0));
  const std::u16string& text = JapaneseText();
  for (auto _ : state) {
    benchmark::DoNotOptimize(EncodeText(text, codePage));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}
BENCHMARK(BM_Encode)
    ->Arg(932)
    ->Arg(50220)
    ->Arg(20932)
    ->Arg(65001)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace quillet::bench
