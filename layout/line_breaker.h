// Where a line may break: the line-break opportunities of Unicode (UAX #14) under the
// Japanese strict rules (ICU's line iterator, locale "ja@lb=strict"), the boundaries of
// user-perceived characters, and the characters no line may start with.
//
// ICU is opened at the first use (dlopen), so a run that never breaks by words loads none
// of it. Each converter owns its LineBreaker: the iterators hold the text they walk, so one
// breaker serves one thread.
#pragma once

#include <cstddef>

#include "util/text.h"

struct UBreakIterator;  // ICU's iterator, known only to line_breaker.cpp

namespace quillet {

class LineBreaker {
 public:
  LineBreaker() = default;
  // A copy starts without iterators of its own; the text is never shared.
  LineBreaker(const LineBreaker&) : LineBreaker() {}
  LineBreaker& operator=(const LineBreaker&) { return *this; }
  ~LineBreaker();

  // Whether ICU's common library can be opened (it is opened once per process).
  static bool Available();

  // Walks `text` from now on; it must stay alive and unchanged until the next SetText.
  // False when ICU cannot be opened or the text is too long for its offsets; the caller then
  // cuts the line by width alone.
  bool SetText(TextView text);
  // The first line-break opportunity after `pos`; the end of the text counts as one.
  size_t NextOpportunity(size_t pos);
  // The end of the user-perceived character (a base and its combining marks, a surrogate
  // pair, ...) that starts at `pos`.
  size_t NextCharacter(size_t pos);
  // Whether no line may start with the character at `pos`: the closing punctuation, the
  // exclamation and infix marks, the small kana and the prolonged sound mark, as the strict
  // rules class them (CL, CP, EX, IS, NS, CJ).
  static bool StartProhibited(TextView text, size_t pos);

 private:
  UBreakIterator* lines_ = nullptr;
  UBreakIterator* characters_ = nullptr;
  size_t size_ = 0;
};

}  // namespace quillet
