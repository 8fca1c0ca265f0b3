// Preparing a large document's tokens on a second thread while the walk reads them.
#pragma once

#include <array>
#include <cstddef>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/line_source.h"
#include "engine/settings.h"
#include "engine/token_filters.h"
#include "util/string_list.h"

namespace quillet {

// Runs the token pipeline over `lines` on its own thread and hands the kept tokens over in
// batches, in order. The preparation and the walk each take about half of a conversion, so
// on two cores a large document converts in little more than half the time.
// Tokens are views of `lines`, which must outlive the relay, or of the batch's own texts;
// a batch stays valid until the next call of Next. The settings are read at construction.
// With `giveBackLines`, each line is emptied and its memory freed once the walk has read
// every token taken from it, so that a large document's text and its output are not held
// whole at the same time.
// From a LineSource, the relay decodes the lines itself, a block at a time, and always lets
// each block go once the walk has read its tokens: up to kSpareBlocks are kept to decode the
// next lines into, so that a large document's text is not allocated and freed line by line.
// The threads wake each other only when the other waits: the preparing thread, finding
// every batch full, sleeps until half of them are free.
class TokenRelay {
 public:
  TokenRelay(StringList& lines, const ConvertSettings& settings, bool giveBackLines);
  TokenRelay(LineSource& source, const ConvertSettings& settings);
  ~TokenRelay();  // stops the thread if the walk ends early (an exception)
  TokenRelay(const TokenRelay&) = delete;
  TokenRelay& operator=(const TokenRelay&) = delete;

  // The next batch of tokens, or null after the last one. An exception of the preparing
  // thread is thrown here.
  const std::vector<TextView>* Next();

  // The most code units of a LineSource's decoded lines the relay held at any one time, its
  // spare blocks included: what bounds its memory, whatever the size of the document.
  size_t MostUnitsHeld();

 private:
  struct Batch {
    std::vector<TextView> tokens;
    std::deque<Text> texts;  // tokens made by the pipeline, which it would overwrite
    size_t linesDone = 0;    // lines wholly cut when the batch was handed over
  };
  static constexpr size_t kBatches = 8;
  static constexpr size_t kBatchTokens = 8192;

  void Prepare();
  template <class Take>
  void FeedList(Take& take, const bool& stopped);
  template <class Take>
  void FeedSource(Take& take, const bool& stopped);
  // Waits for a free batch; false when the relay is being stopped.
  bool WaitForRoom();
  bool RoomToResume() const { return produced_ - consumed_ <= kBatches / 2; }  // under mutex_
  void Publish();
  // Frees the lines before `end` (on the walk's thread: the preparing one has passed them).
  void GiveBackLines(size_t end);

  // A block of decoded lines, kept until the walk has read every token taken from it.
  struct Block {
    LineBlock lines;
    bool fed = false;             // the pipeline has cut all its lines
    size_t lastBatch = kNoBatch;  // the last batch that took a token from it
  };
  static constexpr size_t kNoBatch = static_cast<size_t>(-1);
  // Blocks the walk is done with wait for the next lines as spare ones, whose memory is then
  // used again rather than freed and allocated anew: about as many as the batches in flight
  // take tokens from. A block grown much larger than the decoder's usual one (a very long
  // line) is freed instead, so the spares stay small.
  static constexpr size_t kSpareBlocks = 16;
  static constexpr size_t kSpareBlockUnits = size_t{64} << 10;  // a decoder's usual block
  static constexpr size_t kSpareBlockLines = 2048;
  static constexpr size_t kLargestSpareUnits = size_t{1} << 20;

  void Start();

  // A cleared block to decode into: a spare one, or a new one (under mutex_).
  LineBlock TakeSpare();
  // Decoding is shared: the walk, rather than wait for a batch, decodes up to kDecodedAhead
  // blocks ahead of the preparing thread, which decodes the others itself. The preparation
  // takes more than the walk, so this evens out the two threads' work.
  static constexpr size_t kDecodedAhead = 2;
  bool CanDecodeAhead() const;  // under mutex_
  bool DecodeNext(std::unique_lock<std::mutex>& lock, LineBlock& block);
  void DecodeAhead(std::unique_lock<std::mutex>& lock);
  bool NextDecoded(LineBlock& block);
  // Keeps the block as a spare, or frees it (outside the lock, into `freed`).
  void Recycle(LineBlock&& block, LineBlock& freed);
  void CountHeld(size_t addedUnits, size_t removedUnits);

  StringList* lines_ = nullptr;  // the lines, or
  LineSource* source_ = nullptr;  // where they come from, a block at a time into blocks_
  std::deque<Block> blocks_;      // blocks not yet dropped (under mutex_)
  std::vector<LineBlock> spares_;  // (under mutex_)
  std::deque<LineBlock> decoded_;  // decoded ahead by the walk, not yet cut (under mutex_)
  bool decoding_ = false;          // a thread is in source_->NextLines (under mutex_)
  bool sourceDone_ = false;        // it has given its last lines (under mutex_)
  size_t unitsHeld_ = 0;          // code units in blocks_, decoded_ and spares_ (under mutex_)
  size_t mostUnitsHeld_ = 0;      // (under mutex_)
  size_t takingBatch_ = kNoBatch;  // the batch the block being cut last gave a token to
  const bool giveBackLines_;
  size_t givenBack_ = 0;    // lines freed so far, by the walk's thread
  size_t feeding_ = 0;      // the line being cut, by the preparing thread
  TokenPipeline pipeline_;  // used by the preparing thread only
  std::array<Batch, kBatches> batches_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t produced_ = 0;    // batches filled
  size_t consumed_ = 0;    // batches the walk has finished
  bool holding_ = false;   // the walk is reading batch consumed_
  bool walkWaiting_ = false;      // for a batch
  bool preparerWaiting_ = false;  // for room
  bool finished_ = false;  // no batch will follow
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace quillet
