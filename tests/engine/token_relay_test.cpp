#include "engine/token_relay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <utility>

#include "engine/token_filters.h"

namespace quillet {
namespace {

// Lines that exercise every stage: split tags (joined texts), runs of spaces (collapsed
// texts), hidden content, PRE, and a block the settings delete.
StringList MixedLines(int copies) {
  const StringList pattern = {
      u"<p class=x>Some  text   with runs</p><a",
      u"  href=\"x\"",
      u"title=y>link</a> <!-- a comment",
      u"still hidden --> after <script>var x = 1;</script>",
      u"<div class=ad><p>gone</p><div>nested</div></div>  kept  ",
      u"<pre>  as   written  </pre><br",
      u">",
  };
  StringList lines;
  for (int i = 0; i < copies; ++i) lines.insert(lines.end(), pattern.begin(), pattern.end());
  lines.push_back(u"<a href=never-closed");
  return lines;
}

StringList ThroughPipeline(const StringList& lines, const ConvertSettings& settings) {
  StringList tokens;
  TokenPipeline pipeline(settings);
  auto take = [&](TextView token) { tokens.emplace_back(token); };
  for (const Text& line : lines) pipeline.Feed(line, take);
  pipeline.Finish(take);
  return tokens;
}

TEST(TokenRelay, HandsOverTheTokensOfThePipelineInOrder) {
  ConvertSettings settings;
  settings.DelBlkCls = u"ad";
  StringList lines = MixedLines(5000);  // several batches
  StringList relayed;
  {
    TokenRelay relay(lines, settings, false);
    while (const std::vector<TextView>* batch = relay.Next())
      for (TextView token : *batch) relayed.emplace_back(token);
    EXPECT_EQ(relay.Next(), nullptr);
  }
  EXPECT_EQ(lines, MixedLines(5000));
  EXPECT_EQ(relayed, ThroughPipeline(lines, settings));
}

// Lines are freed behind the walk; the tokens are still those of the pipeline (a line freed
// too early would be read after its release, which the sanitizer build reports).
TEST(TokenRelay, GivesBackEachLineOnceItsTokensAreRead) {
  ConvertSettings settings;
  settings.DelBlkCls = u"ad";
  StringList lines = MixedLines(5000);
  StringList relayed;
  {
    TokenRelay relay(lines, settings, true);
    for (int batches = 0; const std::vector<TextView>* batch = relay.Next(); ++batches) {
      if (batches == 3) {
        EXPECT_TRUE(lines.front().empty());
        EXPECT_FALSE(lines.back().empty());
      }
      for (TextView token : *batch) relayed.emplace_back(token);
    }
  }
  EXPECT_EQ(relayed, ThroughPipeline(MixedLines(5000), settings));
  EXPECT_TRUE(std::all_of(lines.begin(), lines.end() - 1, [](const Text& line) { return line.empty(); }));
}

// Lines handed over in blocks of a few lines, as a decoder gives them.
class BlockSource final : public LineSource {
 public:
  BlockSource(StringList lines, size_t perBlock) : lines_(std::move(lines)), perBlock_(perBlock) {}
  bool NextLines(LineBlock& lines) override {
    if (next_ == lines_.size()) return false;
    for (const size_t end = std::min(lines_.size(), next_ + perBlock_); next_ < end; ++next_) lines.AddLine(lines_[next_]);
    return true;
  }
  size_t MostLines() const override { return lines_.size(); }

 private:
  StringList lines_;
  size_t perBlock_;
  size_t next_ = 0;
};

// From a source the relay keeps each block only until the walk is done with it (a block
// freed too early would be read after its release, which the sanitizer build reports); a
// tag that never closes swallows blocks that give no token at all.
TEST(TokenRelay, TakesTheLinesOfASourceBlockByBlock) {
  ConvertSettings settings;
  settings.DelBlkCls = u"ad";
  StringList lines = MixedLines(5000);
  lines.insert(lines.end(), 30000, u"attr=value in a tag that never closes");
  for (const size_t perBlock : {size_t{1}, size_t{7}, size_t{1000}}) {
    BlockSource source(lines, perBlock);
    StringList relayed;
    {
      TokenRelay relay(source, settings);
      while (const std::vector<TextView>* batch = relay.Next())
        for (TextView token : *batch) relayed.emplace_back(token);
    }
    EXPECT_EQ(relayed, ThroughPipeline(lines, settings)) << perBlock;
  }
}

// A comment that never closes, given in blocks of a decoder's size: the text before it,
// then block after block that gives no token at all.
class UnclosedCommentSource final : public LineSource {
 public:
  static constexpr size_t kLinesPerBlock = 1024;
  static constexpr size_t kLineUnits = 64;  // a block of 64 Ki units, as a decoder gives
  explicit UnclosedCommentSource(size_t blocks) : blocks_(blocks) {}
  bool NextLines(LineBlock& lines) override {
    if (given_ == blocks_) return false;
    if (given_++ == 0) lines.AddLine(u"<p>before</p><!-- never closed");
    for (size_t i = 0; i < kLinesPerBlock; ++i) lines.AddLine(Text(kLineUnits, u'c'));
    return true;
  }
  size_t MostLines() const override { return blocks_ * kLinesPerBlock + 1; }

 private:
  size_t blocks_;
  size_t given_ = 0;
};

// The blocks inside the comment are let go as soon as they are cut, not kept until the walk
// reads a batch that never comes: 32 MB of comment are walked in a few MB (the blocks being
// read, and the spare ones kept for the next lines).
TEST(TokenRelay, HoldsFewBlocksWhileALongCommentIsWalked) {
  constexpr size_t kBlocks = 256;
  constexpr size_t kBlockUnits = UnclosedCommentSource::kLinesPerBlock * UnclosedCommentSource::kLineUnits;
  UnclosedCommentSource source(kBlocks);
  TokenRelay relay(source, ConvertSettings{});
  StringList relayed;
  while (const std::vector<TextView>* batch = relay.Next())
    for (TextView token : *batch) relayed.emplace_back(token);
  EXPECT_EQ(relayed, (StringList{u"<p>", u"before", u"</p>"}));  // the line end is in the comment
  EXPECT_GT(relay.MostUnitsHeld(), 0u);
  EXPECT_LE(relay.MostUnitsHeld(), 32 * kBlockUnits);
}

TEST(TokenRelay, StopsCleanlyWhenTheWalkEndsEarly) {
  for (const bool giveBack : {false, true}) {
    StringList lines = MixedLines(20000);
    for (int read = 0; read < 3; ++read) {
      TokenRelay relay(lines, ConvertSettings{}, giveBack);
      for (int i = 0; i < read; ++i) ASSERT_NE(relay.Next(), nullptr);
    }  // the destructor stops the preparing thread without a hang
  }
}

TEST(TokenRelay, AnEmptyDocumentGivesNoBatch) {
  StringList none;
  TokenRelay relay(none, ConvertSettings{}, true);
  EXPECT_EQ(relay.Next(), nullptr);
}

}  // namespace
}  // namespace quillet
