#include "engine/token_relay.h"

#include <algorithm>

namespace quillet {

TokenRelay::TokenRelay(StringList& lines, const ConvertSettings& settings, bool giveBackLines)
    : lines_(&lines), giveBackLines_(giveBackLines), pipeline_(settings), thread_([this] { Prepare(); }) {}

TokenRelay::TokenRelay(LineSource& source, const ConvertSettings& settings)
    : source_(&source), giveBackLines_(true), pipeline_(settings), thread_([this] { Prepare(); }) {}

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
    changed_.notify_all();
    if (giveBackLines_) {
      lock.unlock();
      GiveBackLines(linesDone);
      lock.lock();
    }
  }
  changed_.wait(lock, [this] { return produced_ > consumed_ || finished_; });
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

namespace {

size_t Units(const StringList& lines) {
  size_t units = 0;
  for (const Text& line : lines) units += line.size();
  return units;
}

}  // namespace

// Every token of the lines before `end` is in batches the walk has read: the preparing thread
// cuts only later lines, and the pipeline keeps no view of an earlier one.
void TokenRelay::GiveBackLines(size_t end) {
  if (lines_) {
    for (; givenBack_ < end; ++givenBack_) Text().swap((*lines_)[givenBack_]);
    return;
  }
  std::deque<Block> done;  // freed here, outside the lock
  {
    const std::lock_guard lock(mutex_);
    // Later blocks gave tokens to later batches: the blocks the walk is done with come first.
    while (!blocks_.empty() && blocks_.front().fed &&
           (blocks_.front().lastBatch == kNoBatch || blocks_.front().lastBatch < consumed_)) {
      unitsHeld_ -= Units(blocks_.front().lines);
      done.push_back(std::move(blocks_.front()));
      blocks_.pop_front();
    }
  }
}

bool TokenRelay::WaitForRoom() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return produced_ - consumed_ < kBatches || stopping_; });
  return !stopping_;
}

void TokenRelay::Publish() {
  {
    const std::lock_guard lock(mutex_);
    ++produced_;
  }
  changed_.notify_all();
}

template <class Take>
void TokenRelay::FeedList(Take& take, const bool& stopped) {
  for (feeding_ = 0; feeding_ < lines_->size() && !stopped; ++feeding_) pipeline_.Feed((*lines_)[feeding_], take);
}

// A block stays where it is in blocks_ (a deque never moves its elements) until the walk's
// thread drops it, which it does only once this thread has cut all of its lines and the
// walk has read every batch with a token from it. A block that gave no token (the lines of a
// comment, or of a tag that never closes) is freed here at once.
template <class Take>
void TokenRelay::FeedSource(Take& take, const bool& stopped) {
  StringList decoded;
  while (!stopped && source_->NextLines(decoded)) {
    Block* block;
    {
      const std::lock_guard lock(mutex_);
      block = &blocks_.emplace_back(Block{std::move(decoded)});
      unitsHeld_ += Units(block->lines);
      mostUnitsHeld_ = std::max(mostUnitsHeld_, unitsHeld_);
    }
    decoded = StringList();
    takingBatch_ = kNoBatch;
    for (const Text& line : block->lines) {
      if (stopped) break;
      pipeline_.Feed(line, take);
      ++feeding_;
    }
    StringList unused;  // freed outside the lock
    const std::lock_guard lock(mutex_);
    block->fed = true;
    block->lastBatch = takingBatch_;
    if (takingBatch_ == kNoBatch) {
      unitsHeld_ -= Units(block->lines);
      unused.swap(block->lines);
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
