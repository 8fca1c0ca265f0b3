#include "engine/token_relay.h"

namespace quillet {

TokenRelay::TokenRelay(StringList& lines, const ConvertSettings& settings, bool giveBackLines)
    : lines_(lines), giveBackLines_(giveBackLines), pipeline_(settings), thread_([this] { Prepare(lines_); }) {}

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

// Every token of the lines before `end` is in batches the walk has read: the preparing thread
// cuts only later lines, and the pipeline keeps no view of an earlier one.
void TokenRelay::GiveBackLines(size_t end) {
  for (; givenBack_ < end; ++givenBack_) Text().swap(lines_[givenBack_]);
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

// Fills batch after batch. A batch is written only while the walk cannot be reading it:
// fewer than kBatches are outstanding, so its slot is not the one the walk holds.
void TokenRelay::Prepare(const StringList& lines) {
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
      batch->tokens.push_back(pipeline.Owns(token) ? TextView(batch->texts.emplace_back(token)) : token);
      if (batch->tokens.size() == kBatchTokens) {
        batch->linesDone = feeding_;
        batch = nullptr;
        Publish();
      }
    };
    for (feeding_ = 0; feeding_ < lines.size(); ++feeding_) {
      pipeline.Feed(lines[feeding_], take);
      if (stopped) break;
    }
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
