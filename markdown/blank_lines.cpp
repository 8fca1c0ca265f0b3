#include "markdown/blank_lines.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "markdown/markdown.h"

namespace quillet {
namespace {

// The quotation and list marks of the space between two blocks: those of the block after it,
// without the quotations that only that block is in (the space goes before them).
Text SpacePrefix(TextView before, TextView after) {
  const TextView marks = after.substr(0, std::min(after.find_first_not_of(u" >"), after.size()));
  const TextView outer = before.substr(0, std::min(before.find_first_not_of(u" >"), before.size()));
  const size_t shared = size_t(std::count(outer.begin(), outer.end(), u'>'));
  size_t quotes = 0;
  for (size_t i = 0; i < marks.size(); ++i)
    if (marks[i] == u'>' && quotes++ == shared) return Text(marks.substr(0, i));
  return Text(marks);
}

}  // namespace

// The limit in Markdown mode: the second and later empty lines of a run become a
// paragraph of one no-break space each ("&nbsp;" and an empty line), so that the extra space
// shows without making raw HTML of the lines after it (as a "<br>" line would); before a
// Markdown block line a run leaves one empty line. The space carries the quotation and list
// marks of the line after it, so that it stays inside them. Code between fences is kept as
// it is.
//
// The list is rewritten in place, as in plain text: a first pass compacts it, each space
// paragraph written as its "&nbsp;" line alone; a second pass from the end makes room for
// their empty lines. A copy of the list would hold a second array of every output line.
void LimitMarkdownBlankLines(StringList& lines, size_t start, int limit) {
  const size_t count = lines.size();
  std::vector<size_t> spaces;      // the "&nbsp;" lines kept, each to be followed by an empty line
  size_t kept = start;
  int run = 0;
  FenceTracker fences;
  size_t nextText = start;         // the first non-empty line from the current one on
  size_t lastText = SIZE_MAX;      // index of the last non-empty line kept
  const auto keep = [&](Text line) { lines[kept++] = std::move(line); };
  for (size_t i = start; i < count; ++i) {
    if (fences.Next(lines[i]) || !lines[i].empty()) {
      if (!lines[i].empty()) {
        run = 0;
        lastText = kept;
      }
      keep(std::move(lines[i]));
      continue;
    }
    const bool surplus = run > 0;
    const bool deleteIt = run >= limit;
    if (run < INT32_MAX) ++run;
    if (deleteIt) continue;
    if (nextText <= i) {
      nextText = i + 1;
      while (nextText < count && lines[nextText].empty()) ++nextText;
    }
    const TextView next = nextText < count ? TextView(lines[nextText]) : TextView();
    if (!surplus || kept == 0 || i + 1 >= count) {
      keep(Text());
    } else if (IsMarkdownBlockLine(next)) {
      if (kept == start || !lines[kept - 1].empty()) keep(Text());
    } else {
      spaces.push_back(kept);
      keep(SpacePrefix(lastText < kept ? TextView(lines[lastText]) : TextView(), next) + u"&nbsp;");
    }
  }
  size_t end = kept;  // lines [.., end) not moved yet
  size_t to = kept + spaces.size();
  if (to > lines.capacity()) lines.reserve(to);
  lines.resize(to);
  for (size_t k = spaces.size(); k-- > 0;) {
    const size_t after = spaces[k] + 1;
    while (end > after) lines[--to] = std::move(lines[--end]);
    lines[--to] = Text();
  }
}

}  // namespace quillet
