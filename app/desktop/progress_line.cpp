#include "app/desktop/progress_line.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/desktop/console.h"
#include "job/messages.h"
#include "job/naming.h"
#include "layout/display_width.h"
#include "util/path.h"
#include "util/utf.h"

namespace quillet {
namespace {

constexpr int kFallbackColumns = 80;
constexpr TextView kEllipsis = u"...";

bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

Text WithoutControls(TextView text) {
  Text safe(text);
  std::replace_if(safe.begin(), safe.end(), IsControl, u'?');
  return safe;
}

// The code units of the character at `at`: two for a surrogate pair, else one.
size_t CharUnits(TextView text, size_t at) {
  return at + 1 < text.size() && IsHighSurrogate(text[at]) && IsLowSurrogate(text[at + 1]) ? 2 : 1;
}

// `text` without characters at its front until it is at most `limit` columns wide.
TextView KeepEnd(TextView text, int limit) {
  int width = DisplayWidth(text);
  while (width > limit && !text.empty()) {
    const size_t units = CharUnits(text, 0);
    width -= DisplayWidth(text.substr(0, units));
    text.remove_prefix(units);
  }
  return text;
}

// `text` without characters at its end until it is at most `limit` columns wide.
TextView KeepFront(TextView text, int limit) {
  size_t end = 0;
  for (int width = 0; end < text.size();) {
    const size_t units = CharUnits(text, end);
    width += DisplayWidth(text.substr(end, units));
    if (width > limit) break;
    end += units;
  }
  return text.substr(0, end);
}

bool IsDownload(TextView item) { return IsAddress(item) || EqualsNoCase(Extension(item), u".url"); }

}  // namespace

Text ProgressText(int number, int count, TextView status, int columns) {
  const std::string counter = "(" + std::to_string(number) + "/" + std::to_string(count) + ") ";
  Text head = FromUtf8(counter);
  Text item = WithoutControls(status);
  if (StartsWith(item, messages::kConverting)) {
    head += messages::kConverting;
    item.erase(0, TextView(messages::kConverting).size());
  }
  const int limit = std::max(columns - 1, 1);
  const int headWidth = DisplayWidth(head);
  if (headWidth + DisplayWidth(item) <= limit) return head + item;
  const int room = limit - headWidth - int(kEllipsis.size());
  if (room < 1) return Text(KeepFront(head, limit));
  return head + Text(kEllipsis) + Text(KeepEnd(item, room));
}

ProgressLine::ProgressLine(std::FILE* terminal, const StringList& items)
    : stream_(terminal), items_(items), isTerminal_(terminal && IsTerminal(terminal)), columns_(0) {}

ProgressLine::ProgressLine(std::FILE* stream, const StringList& items, int columns)
    : stream_(stream), items_(items), isTerminal_(stream != nullptr), columns_(columns) {}

void ProgressLine::Status(TextView text) {
  if (!StartsWith(text, messages::kConverting)) {
    Clear();
    done_ = 0;
    return;
  }
  if (done_++ == 0) wanted_ = isTerminal_ && Wanted();
  if (wanted_) Show(ProgressText(done_, int(items_.size()), text, Columns()));
}

void ProgressLine::Clear() {
  if (shownWidth_ == 0) return;
  std::fprintf(stream_, "\r%*s\r", shownWidth_, "");
  std::fflush(stream_);
  shownWidth_ = 0;
}

bool ProgressLine::Wanted() const {
  return items_.size() >= 2 || std::any_of(items_.begin(), items_.end(), [](const Text& item) { return IsDownload(item); });
}

int ProgressLine::Columns() const {
  if (columns_ > 0) return columns_;
  if (const int columns = TerminalColumns(stream_); columns > 0) return columns;
  const char* variable = std::getenv("COLUMNS");
  const int columns = variable ? std::atoi(variable) : 0;
  return columns > 0 ? columns : kFallbackColumns;
}

// The new text goes over the old one; blanks cover whatever of the old one sticks out.
// Blanks, not an erase sequence, so that any terminal, even a dumb one, shows it right.
void ProgressLine::Show(TextView text) {
  const int width = DisplayWidth(text);
  std::fprintf(stream_, "\r%s%*s", ToUtf8(text).c_str(), std::max(shownWidth_ - width, 0), "");
  std::fflush(stream_);
  shownWidth_ = std::max(width, shownWidth_);
}

}  // namespace quillet
