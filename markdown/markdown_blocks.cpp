#include "markdown/markdown_blocks.h"

#include <algorithm>

#include "layout/display_width.h"

namespace quillet {
namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t'; }

bool IsQuote(const MarkdownContainer& c) { return c.mark.empty(); }

}  // namespace

size_t MarkdownContainers::Marked() const { return std::min(open_.size(), kMarkedContainers); }

void MarkdownContainers::Pop(MarkdownLines& out) {
  MarkdownContainer& top = open_.back();
  // An item that never got a line of its own (an empty LI) still shows as an item.
  if (!top.started) out.WriteBlockLine(u"");
  if (IsQuote(top)) --quotes_;
  open_.pop_back();
}

Text MarkdownContainers::Prefix(TextView line) {
  Text prefix;
  const size_t marked = Marked();
  for (size_t i = 0; i < marked; ++i) {
    MarkdownContainer& c = open_[i];
    if (IsQuote(c)) {
      prefix += u'>';
      // A blank after ">" belongs to the quotation mark: one more keeps the indentation of
      // what follows inside the quotation.
      const bool spaceFollows = i + 1 < marked ? (open_[i + 1].started && !IsQuote(open_[i + 1]))
                                               : (!line.empty() && IsSpace(line.front()));
      if (spaceFollows) prefix += u' ';
    } else if (!c.started) {
      prefix += c.mark;
      c.started = true;
    } else {
      prefix.append(c.mark.size(), u' ');
    }
  }
  return prefix;
}

void MarkdownContainers::OpenQuote() {
  open_.push_back(MarkdownContainer{});
  ++quotes_;
}

// The search for the quotation stops at the first one from the top, and what it passes is
// closed: a stray end tag costs nothing when no quotation is open.
void MarkdownContainers::CloseQuote(MarkdownLines& out) {
  if (quotes_ == 0) return;
  const auto quote = std::find_if(open_.rbegin(), open_.rend(), IsQuote);
  if (quote == open_.rend()) return;
  const size_t keep = size_t(open_.rend() - quote) - 1;
  while (open_.size() > keep) Pop(out);
}

void MarkdownContainers::OpenItem(TextView mark, int listLevel) {
  MarkdownContainer item{Text(mark), listLevel, false};
  if (item.mark.empty() || !IsSpace(item.mark.back())) item.mark += u' ';
  // Past the depth that writes marks, an item is a container without a line of its own.
  if (open_.size() >= kMarkedContainers) item.started = true;
  open_.push_back(std::move(item));
}

void MarkdownContainers::CloseItems(int listLevel, MarkdownLines& out) {
  while (!open_.empty() && !IsQuote(open_.back()) && open_.back().listLevel >= listLevel) Pop(out);
}

void MarkdownContainers::CloseAll(MarkdownLines& out) {
  while (!open_.empty()) Pop(out);
}

int MarkdownContainers::MarksWidth() const {
  int width = 0;
  const size_t marked = Marked();
  for (size_t i = 0; i < marked; ++i) {
    const MarkdownContainer& c = open_[i];
    width += IsQuote(c) ? 2 : DisplayWidth(c.mark);
  }
  return width;
}

bool MarkdownContainers::HasPendingItemMark() const {
  const size_t marked = Marked();
  for (size_t i = 0; i < marked; ++i)
    if (!open_[i].started) return true;
  return false;
}

bool MarkdownContainers::QuoteMarked() const {
  const auto begin = open_.begin();
  return std::any_of(begin, begin + std::ptrdiff_t(Marked()), IsQuote);
}

}  // namespace quillet
