// The progress of an unattended job on a terminal: one line on standard error, such as
// "(2/5) 変換中... docs/page.html", rewritten in place as each document is read and blanked
// when the job ends, so nothing of it stays on the screen or reaches a file. It is shown
// only for a job of two or more documents or one that downloads, and only when the stream
// is a terminal.
#pragma once

#include <cstdio>

#include "util/string_list.h"
#include "util/text.h"

namespace quillet {

class ProgressLine {
 public:
  // Writes to `terminal` only when it is one; its width is asked at every line, so a
  // resized terminal is followed. `items` is the job's input list, read when the job
  // reports its first document.
  ProgressLine(std::FILE* terminal, const StringList& items);
  // Takes `stream` for a terminal of `columns` columns, whatever it is (for tests).
  ProgressLine(std::FILE* stream, const StringList& items, int columns);

  // A status text of the job: "変換中... " and an item shows the next document; any other
  // text (the job has finished) blanks the line.
  void Status(TextView text);
  // Blanks the line, so that a message or the output can take its place.
  void Clear();

 private:
  bool Wanted() const;
  int Columns() const;
  void Show(TextView text);

  std::FILE* stream_;
  const StringList& items_;
  bool isTerminal_;
  int columns_;        // 0: ask the terminal
  int done_ = 0;       // documents reported so far in this job
  bool wanted_ = false;
  int shownWidth_ = 0;  // columns of the line on the screen, 0 when blank
};

// The line shown for document `number` of `count`: "(n/N) " and the status text, fitted
// into `columns` - 1 columns (the last column would make some terminals wrap) by cutting
// the front of the item, which keeps the file name at its end in view. Control characters
// of the item become "?", so a name cannot move the cursor or send the terminal commands.
Text ProgressText(int number, int count, TextView status, int columns);

}  // namespace quillet
