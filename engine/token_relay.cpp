#include "engine/token_relay.h"

#include <algorithm>

namespace quillet {

TokenRelay::TokenRelay(StringList& lines, const ConvertSettings& settings, bool giveBackLines)
    : lines_(&lines), giveBackLines_(giveBackLines), pipeline_(settings) {
  Start();
}

TokenRelay::TokenRelay(LineSource& source, const ConvertSettings& settings)
    : source_(&source), giveBackLines_(true), pipeline_(settings) {
  Start();
}

// The batches and the spare blocks get their memory here, on the walk's thread, where the
// heap is prepared for a large document (in huge pages): from the preparing thread it would
// come from a heap of that thread's own, page by fresh page, and grow a batch step by step.
void TokenRelay::Start() {
  for (Batch& batch : batches_) batch.tokens.reserve(kBatchTokens);
  if (source_) {
    spares_.resize(kSpareBlocks);
    for (LineBlock& block : spares_) block.Reserve(kSpareBlockUnits, kSpareBlockLines);
    for (const LineBlock& block : spares_) CountHeld(block.Capacity(), 0);
  }
  thread_ = std::thread([this] { Prepare(); });
}

TokenRelay::~TokenRelay() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

const std::vector<TextView>* TokenRelay::Next() {
  std::unique_lock lock(mutex_);
  if (holding_) {
    const size_t linesDone = batches_[consumed_ % kBatches].linesDone;
    ++consumed_;
    holding_ = false;
    if (preparerWaiting_ && RoomToResume()) changed_.notify_all();
    if (giveBackLines_) {
      lock.unlock();
      GiveBackLines(linesDone);
      lock.lock();
    }
  }
  auto ready = [this] { return produced_ > consumed_ || finished_; };
  while (!ready()) {
    // Rather than wait, the walk decodes the lines the preparing thread will cut next.
    if (CanDecodeAhead()) {
      DecodeAhead(lock);
      continue;
    }
    walkWaiting_ = true;
    changed_.wait(lock, ready);
    walkWaiting_ = false;
  }
  if (produced_ > consumed_) {
    holding_ = true;
    return &batches_[consumed_ % kBatches].tokens;
  }
  if (failure_) std::rethrow_exception(failure_);
  return nullptr;
}

size_t TokenRelay::MostUnitsHeld() {
  const std::lock_guard lock(mutex_);
  return mostUnitsHeld_;
}

void TokenRelay::CountHeld(size_t addedUnits, size_t removedUnits) {
  unitsHeld_ = unitsHeld_ + addedUnits - removedUnits;
  mostUnitsHeld_ = std::max(mostUnitsHeld_, unitsHeld_);
}

LineBlock TokenRelay::TakeSpare() {
  if (spares_.empty()) return LineBlock();
  LineBlock block = std::move(spares_.back());
  spares_.pop_back();
  CountHeld(0, block.Capacity());
  return block;
}

bool TokenRelay::CanDecodeAhead() const {
  return source_ && !decoding_ && !sourceDone_ && !stopping_ && decoded_.size() < kDecodedAhead;
}

// The next lines of the source into `block`, by whichever thread calls it, one thread at a
// time and outside the lock; false after the last. Wakes a preparing thread waiting for them.
bool TokenRelay::DecodeNext(std::unique_lock<std::mutex>& lock, LineBlock& block) {
  decoding_ = true;
  lock.unlock();
  bool got;
  try {
    got = source_->NextLines(block);
  } catch (...) {
    lock.lock();
    decoding_ = false;
    changed_.notify_all();
    throw;
  }
  lock.lock();
  decoding_ = false;
  if (!got) sourceDone_ = true;
  changed_.notify_all();
  return got;
}

void TokenRelay::DecodeAhead(std::unique_lock<std::mutex>& lock) {
  LineBlock block = TakeSpare();
  if (DecodeNext(lock, block)) {
    CountHeld(block.Capacity(), 0);
    decoded_.push_back(std::move(block));
  } else {
    LineBlock freed;
    Recycle(std::move(block), freed);
    lock.unlock();  // freed outside the lock
    freed = LineBlock();
    lock.lock();
  }
}

// The preparing thread's next block: decoded ahead by the walk, or decoded here.
bool TokenRelay::NextDecoded(LineBlock& block) {
  LineBlock freed;  // freed after the lock is let go
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!decoded_.empty()) {
      block = std::move(decoded_.front());
      decoded_.pop_front();
      CountHeld(0, block.Capacity());
      return true;
    }
    if (stopping_ || sourceDone_) return false;
    if (!decoding_) {
      block = TakeSpare();
      if (DecodeNext(lock, block)) return true;
      Recycle(std::move(block), freed);
      return false;
    }
    changed_.wait(lock, [this] { return !decoded_.empty() || !decoding_ || stopping_; });
  }
}

void TokenRelay::Recycle(LineBlock&& block, LineBlock& freed) {
  if (spares_.size() < kSpareBlocks && block.Capacity() <= kLargestSpareUnits) {
    block.Clear();
    CountHeld(block.Capacity(), 0);
    spares_.push_back(std::move(block));
  } else {
    freed = std::move(block);
  }
}

// Every token of the lines before `end` is in batches the walk has read: the preparing thread
// cuts only later lines, and the pipeline keeps no view of an earlier one.
void TokenRelay::GiveBackLines(size_t end) {
  if (lines_) {
    for (; givenBack_ < end; ++givenBack_) Text().swap((*lines_)[givenBack_]);
    return;
  }
  std::vector<LineBlock> freed;  // freed here, outside the lock
  const std::lock_guard lock(mutex_);
  // Later blocks gave tokens to later batches: the blocks the walk is done with come first.
  while (!blocks_.empty() && blocks_.front().fed &&
         (blocks_.front().lastBatch == kNoBatch || blocks_.front().lastBatch < consumed_)) {
    CountHeld(0, blocks_.front().lines.Capacity());
    Recycle(std::move(blocks_.front().lines), freed.emplace_back());
    blocks_.pop_front();
  }
}

// A full relay lets the preparing thread go on only once half its batches are free, so that
// it is woken once for several batches rather than once for each.
bool TokenRelay::WaitForRoom() {
  std::unique_lock lock(mutex_);
  if (produced_ - consumed_ < kBatches || stopping_) return !stopping_;
  preparerWaiting_ = true;
  changed_.wait(lock, [this] { return RoomToResume() || stopping_; });
  preparerWaiting_ = false;
  return !stopping_;
}

void TokenRelay::Publish() {
  bool wake;
  {
    const std::lock_guard lock(mutex_);
    ++produced_;
    wake = walkWaiting_;
  }
  if (wake) changed_.notify_all();
}

template <class Take>
void TokenRelay::FeedList(Take& take, const bool& stopped) {
  for (feeding_ = 0; feeding_ < lines_->size() && !stopped; ++feeding_) pipeline_.Feed((*lines_)[feeding_], take);
}

// A block stays where it is in blocks_ (a deque never moves its elements) until the walk's
// thread drops it, which it does only once this thread has cut all of its lines and the
// walk has read every batch with a token from it. A block that gave no token (the lines of a
// comment, or of a tag that never closes) is let go here at once.
template <class Take>
void TokenRelay::FeedSource(Take& take, const bool& stopped) {
  LineBlock decoded;
  while (!stopped && NextDecoded(decoded)) {
    Block* block;
    {
      const std::lock_guard lock(mutex_);
      block = &blocks_.emplace_back(Block{std::move(decoded)});
      CountHeld(block->lines.Capacity(), 0);
    }
    takingBatch_ = kNoBatch;
    const LineBlock& lines = block->lines;
    for (size_t i = 0; i < lines.size() && !stopped; ++i) {
      pipeline_.Feed(lines[i], take);
      ++feeding_;
    }
    LineBlock freed;  // outside the lock
    const std::lock_guard lock(mutex_);
    block->fed = true;
    block->lastBatch = takingBatch_;
    if (takingBatch_ == kNoBatch) {  // the last block, which the walk's thread has not reached
      CountHeld(0, block->lines.Capacity());
      Recycle(std::move(block->lines), freed);
      blocks_.pop_back();
    }
  }
}

// Fills batch after batch. A batch is written only while the walk cannot be reading it:
// fewer than kBatches are outstanding, so its slot is not the one the walk holds.
void TokenRelay::Prepare() {
  TokenPipeline& pipeline = pipeline_;
  try {
    Batch* batch = nullptr;
    bool stopped = false;
    auto take = [&](TextView token) {
      if (stopped) return;
      if (!batch) {
        if (!WaitForRoom()) {
          stopped = true;
          return;
        }
        batch = &batches_[produced_ % kBatches];  // only this thread changes produced_
        batch->tokens.clear();
        batch->texts.clear();
      }
      batch->tokens.push_back(pipeline.Owns(token) ? TextView(batch->texts.emplace_back(pipeline.Keep(token))) : token);
      takingBatch_ = produced_;
      if (batch->tokens.size() == kBatchTokens) {
        batch->linesDone = feeding_;
        batch = nullptr;
        Publish();
      }
    };
    if (lines_)
      FeedList(take, stopped);
    else
      FeedSource(take, stopped);
    pipeline.Finish(take);
    if (batch) {
      batch->linesDone = feeding_;
      Publish();
    }
  } catch (...) {
    const std::lock_guard lock(mutex_);
    failure_ = std::current_exception();
  }
  {
    const std::lock_guard lock(mutex_);
    finished_ = true;
  }
  changed_.notify_all();
}

}  // namespace quillet
