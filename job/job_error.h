// The failure a job detects itself: it carries the complete Japanese text to show.
#pragma once

#include <stdexcept>
#include <string>

#include "util/text.h"
#include "util/utf.h"

namespace quillet {

class JobError : public std::runtime_error {
 public:
  explicit JobError(Text message) : std::runtime_error(ToUtf8(message)), message_(std::move(message)) {}
  const Text& Message() const { return message_; }
  // An abort asks for a confirmation box instead of a warning.
  bool IsAbort() const { return message_.find(u"中断") != Text::npos; }

 private:
  Text message_;
};

}  // namespace quillet
