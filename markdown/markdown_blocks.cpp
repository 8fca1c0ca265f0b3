#include "markdown/markdown_blocks.h"

#include <algorithm>

#include "markdown/markdown.h"
#include "markdown/pipe_table.h"

namespace quillet {
namespace {

constexpr TextView kCodeFence = u"```";

// Only the outermost containers write marks: a line behind a million nested quotations
// would otherwise be a million characters long (lists stop indenting at the same depth).
size_t MarkedContainers(const Converter& cv) {
  return std::min(cv.Run.Containers.size(), size_t(kMaxListLevels));
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t'; }

bool IsQuote(const MarkdownContainer& c) { return c.mark.empty(); }

void PopContainer(Converter& cv) {
  MarkdownContainer& top = cv.Run.Containers.back();
  // An item that never got a line of its own (an empty LI) still shows as an item.
  if (!top.started) cv.WriteBlockLine(u"");
  if (IsQuote(top)) --cv.Run.QuoteContainers;
  cv.Run.Containers.pop_back();
}

}  // namespace

Text Converter::ContainerPrefix(TextView line) {
  Text prefix;
  const size_t marked = MarkedContainers(*this);
  for (size_t i = 0; i < marked; ++i) {
    MarkdownContainer& c = Run.Containers[i];
    if (IsQuote(c)) {
      prefix += u'>';
      // A blank after ">" belongs to the quotation mark: one more keeps the indentation of
      // what follows inside the quotation.
      const bool spaceFollows = i + 1 < marked ? (Run.Containers[i + 1].started && !IsQuote(Run.Containers[i + 1]))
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

// Inside a quotation the blank line carries its ">": an empty line would end it. One such
// line separates blocks as well as several.
void Converter::WriteBlankLine() {
  if (!Markdown) {
    OutLines.emplace_back();
    return;
  }
  if (HasPendingItemMark(*this) || InPipeCell(*this)) return;
  const auto begin = Run.Containers.begin();
  if (!std::any_of(begin, begin + std::ptrdiff_t(MarkedContainers(*this)), IsQuote)) {
    OutLines.emplace_back();
    return;
  }
  const bool separated = OutLines.size() > Run.DocStart &&
                         OutLines.back().find_first_not_of(u" >") == Text::npos;
  if (!separated) WriteBlockLine(u"");
}

void Converter::WriteBlockLine(TextView line) {
  if (!Markdown) {
    OutLines.emplace_back(line);
    return;
  }
  if (InPipeCell(*this)) {
    AddPipeCellLine(*this, line, true);
    return;
  }
  Text out = ContainerPrefix(line);
  out += line;
  if (line.empty())
    while (!out.empty() && IsSpace(out.back())) out.pop_back();
  OutLines.push_back(std::move(out));
}

void OpenQuoteContainer(Converter& cv) {
  cv.Run.Containers.push_back(MarkdownContainer{});
  ++cv.Run.QuoteContainers;
}

// The search for the quotation stops at the first one from the top, and what it passes is
// closed: a stray end tag costs nothing when no quotation is open.
void CloseQuoteContainer(Converter& cv) {
  if (cv.Run.QuoteContainers == 0) return;
  auto& containers = cv.Run.Containers;
  const auto quote = std::find_if(containers.rbegin(), containers.rend(), IsQuote);
  if (quote == containers.rend()) return;
  const size_t keep = size_t(containers.rend() - quote) - 1;
  while (containers.size() > keep) PopContainer(cv);
}

void OpenItemContainer(Converter& cv, TextView mark, int listLevel) {
  MarkdownContainer item{Text(mark), listLevel, false};
  if (item.mark.empty() || !IsSpace(item.mark.back())) item.mark += u' ';
  // Past the depth that writes marks, an item is a container without a line of its own.
  if (cv.Run.Containers.size() >= size_t(kMaxListLevels)) item.started = true;
  cv.Run.Containers.push_back(std::move(item));
}

void CloseItemContainers(Converter& cv, int listLevel) {
  auto& containers = cv.Run.Containers;
  while (!containers.empty() && !IsQuote(containers.back()) && containers.back().listLevel >= listLevel)
    PopContainer(cv);
}

void CloseAllContainers(Converter& cv) {
  while (!cv.Run.Containers.empty()) PopContainer(cv);
}

int ContainerMarksWidth(const Converter& cv) {
  int width = 0;
  const size_t marked = MarkedContainers(cv);
  for (size_t i = 0; i < marked; ++i) {
    const MarkdownContainer& c = cv.Run.Containers[i];
    width += IsQuote(c) ? 2 : DisplayWidth(c.mark);
  }
  return width;
}

bool HasPendingItemMark(const Converter& cv) {
  const size_t marked = MarkedContainers(cv);
  for (size_t i = 0; i < marked; ++i)
    if (!cv.Run.Containers[i].started) return true;
  return false;
}

void OpenCodeFence(Converter& cv) {
  cv.Run.PreFresh = true;
  if (InPipeCell(cv)) return;
  cv.WriteBlankLine();
  cv.Run.FenceLine = cv.OutLines.size();
  cv.WriteBlockLine(kCodeFence);
}

void CloseCodeFence(Converter& cv) {
  cv.Run.PreFresh = false;
  // A PRE that began inside a cell gathered for a pipe table opened no fence (the table may
  // be finished before a PRE left open at the document's end is).
  if (InPipeCell(cv) || cv.Run.FenceLine >= cv.OutLines.size()) return;
  size_t longest = 0;
  for (size_t i = cv.Run.FenceLine + 1; i < cv.OutLines.size(); ++i)
    longest = std::max(longest, LongestBacktickRun(cv.OutLines[i]));
  Text fence(kCodeFence);
  if (longest >= fence.size()) {
    fence.assign(longest + 1, u'`');
    Text& opening = cv.OutLines[cv.Run.FenceLine];
    opening.replace(opening.size() - kCodeFence.size(), kCodeFence.size(), fence);
  }
  cv.WriteBlockLine(fence);
  cv.WriteBlankLine();
  cv.Run.FenceLine = kNoFence;
}

}  // namespace quillet
