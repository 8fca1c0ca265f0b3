#include "layout/word_wrap.h"

#include <algorithm>
#include <unordered_map>

#include "layout/display_width.h"
#include "layout/line_breaker.h"

namespace quillet {
namespace {

// The full stops and commas that may hang past the width (ぶら下げ).
bool IsHangingMark(char16_t c) {
  return c == u'。' || c == u'、' || c == u'，' || c == u'．' || c == u'｡' || c == u'､';
}

// Whether a line starting with `rest` would be read as a Markdown block of its own: a
// heading, a quotation, a list item, a code fence, a rule or a table row.
bool StartsMarkdownBlock(TextView rest) {
  if (rest.empty()) return false;
  const char16_t first = rest[0];
  auto spaceAt = [&](size_t i) { return i >= rest.size() || rest[i] == u' ' || rest[i] == u'\t'; };
  if (first == u'>' || first == u'|') return true;
  if (first == u'#') {
    size_t marks = 0;
    while (marks < rest.size() && rest[marks] == u'#') ++marks;
    return marks <= 6 && spaceAt(marks);
  }
  if (first == u'-' || first == u'+' || first == u'*' || first == u'=' || first == u'_') return spaceAt(1) || rest.starts_with(std::u16string(3, first));
  if (rest.starts_with(u"```") || rest.starts_with(u"~~~")) return true;
  size_t digits = 0;
  while (digits < rest.size() && digits < 10 && IsAsciiDigit(rest[digits])) ++digits;
  return digits > 0 && digits < rest.size() && (rest[digits] == u'.' || rest[digits] == u')') && spaceAt(digits + 1);
}

// The line-break opportunities of one line in order, less those inside kept ranges and
// addresses, those before a character no line may start with, and, in Markdown, those
// that would start a line as a block.
class Opportunities {
 public:
  Opportunities(TextView line, const WrapRules& rules, LineBreaker& breaker)
      : line_(line), rules_(rules), breaker_(breaker) {}

  // The first acceptable opportunity after `pos` (the line's end counts as one).
  size_t After(size_t pos) {
    for (size_t p = breaker_.NextOpportunity(pos);; p = breaker_.NextOpportunity(p)) {
      if (p >= line_.size()) return line_.size();
      const KeptRange* range = RangeAround(p);
      if (!range) range = Inside(rules_.addresses, p);
      if (range) {
        p = range->end - 1;  // the next candidate is the first at or after its end
        continue;
      }
      // The rules allow a break after spaces before a small kana or "・"; no line starts so.
      if (LineBreaker::StartProhibited(line_, p)) continue;
      if (rules_.markdown && StartsMarkdownBlock(line_.substr(p))) continue;
      return p;
    }
  }

  // The kept range that `pos` falls strictly inside, or null.
  const KeptRange* RangeAround(size_t pos) const { return Inside(rules_.kept, pos); }

 private:
  // The range of `ranges` (sorted, apart) that `pos` falls strictly inside, or null. Asked
  // both ahead of the line's walk and behind it, so it searches rather than keeps a cursor.
  static const KeptRange* Inside(std::span<const KeptRange> ranges, size_t pos) {
    auto range = std::upper_bound(ranges.begin(), ranges.end(), pos,
                                  [](size_t p, const KeptRange& r) { return p < r.end; });
    return range != ranges.end() && range->start < pos ? &*range : nullptr;
  }

  TextView line_;
  const WrapRules& rules_;
  LineBreaker& breaker_;
};

// A cut inside a word wider than the line, from `pos`: user-perceived characters up to the
// width or just past it, as ForceCr cuts. A cut that would start the next line with a
// character no line may start with moves back a character at a time while the piece keeps
// one, else forward past such characters; a cut inside a kept range moves to its end.
size_t CutWord(TextView line, size_t pos, int width, LineBreaker& breaker, const Opportunities& opportunities) {
  std::vector<size_t> ends;
  long long columns = 0;
  size_t cut = pos;
  while (cut < line.size() && (cut == pos || columns < width)) {
    const size_t next = breaker.NextCharacter(cut);
    for (size_t i = cut; i < next; i += CharUnits(line, i)) columns += CharColumns(line, i);
    cut = next;
    ends.push_back(cut);
  }
  // Spaces after a cut stay on this line: the next line starts after them.
  auto nextStart = [line](size_t at) {
    while (at < line.size() && line[at] == u' ') ++at;
    return at;
  };
  if (const KeptRange* range = opportunities.RangeAround(cut)) return nextStart(range->end);
  while (ends.size() > 1 && LineBreaker::StartProhibited(line, nextStart(ends.back()))) ends.pop_back();
  cut = nextStart(ends.back());
  // A piece of one character before a character no line may start with takes that one
  // along (the unit is wider than the line then).
  while (cut < line.size() && LineBreaker::StartProhibited(line, cut)) cut = nextStart(breaker.NextCharacter(cut));
  return cut;
}

}  // namespace

std::vector<size_t> WidthCuts(TextView line, int width) {
  std::vector<size_t> cuts;
  long long restWidth = DisplayWidth(line);
  size_t pos = 0;
  while (restWidth > width && pos < line.size()) {
    int pieceWidth = 0;
    size_t end = pos;
    while (end == pos || (pieceWidth < width && end < line.size())) {
      pieceWidth += CharColumns(line, end);
      end += CharUnits(line, end);
    }
    restWidth -= pieceWidth;
    pos = end;
    if (pos < line.size()) cuts.push_back(pos);
  }
  return cuts;
}

std::vector<size_t> WrapPoints(TextView line, const WrapRules& rules, LineBreaker& breaker) {
  if (!breaker.SetText(line)) return WidthCuts(line, rules.width);
  std::vector<size_t> cuts;
  Opportunities opportunities(line, rules, breaker);
  const size_t size = line.size();
  long long restWidth = DisplayWidth(line);
  size_t pos = 0;
  size_t next = opportunities.After(0);  // the first opportunity after pos
  for (int width = rules.width; restWidth > width; width = std::max(1, rules.width - rules.indent)) {
    // The characters that fit, then the spaces after them, which take no columns at a line end.
    size_t fit = pos;
    long long columns = 0;
    while (fit < size && columns + CharColumns(line, fit) <= width) {
      columns += CharColumns(line, fit);
      fit += CharUnits(line, fit);
    }
    size_t spacesEnd = fit;
    while (spacesEnd < size && line[spacesEnd] == u' ') ++spacesEnd;
    size_t last = pos;  // the last opportunity that fits
    while (next <= spacesEnd && next < size) {
      last = next;
      next = opportunities.After(next);
    }
    if (spacesEnd == size) break;  // the rest fits, its final spaces hanging
    size_t cut;
    if (fit < size && IsHangingMark(line[fit]) && next == fit + 1) {
      cut = fit + 1;
    } else if (last > pos) {
      cut = last;
    } else {
      cut = CutWord(line, pos, width, breaker, opportunities);
    }
    if (cut >= size) break;
    cuts.push_back(cut);
    restWidth -= DisplayWidth(line.substr(pos, cut - pos));
    pos = cut;
    while (next <= pos && next < size) next = opportunities.After(next);
  }
  return cuts;
}

std::vector<KeptRange> AddressRanges(TextView line) {
  static constexpr TextView kStarts[] = {u"://", u"mailto:", u"www."};
  auto isAddressChar = [](char16_t c) { return c > u' ' && c < 0x7F; };
  std::vector<KeptRange> ranges;
  // The next place of each mark, searched again only once the walk has passed it, so that a
  // long line is read once for each mark.
  size_t next[std::size(kStarts)];
  for (size_t k = 0; k < std::size(kStarts); ++k) next[k] = line.find(kStarts[k]);
  size_t from = 0;
  while (from < line.size()) {
    size_t found = TextView::npos, length = 0;
    for (size_t k = 0; k < std::size(kStarts); ++k) {
      if (next[k] < from) next[k] = line.find(kStarts[k], from);
      if (next[k] < found) found = next[k], length = kStarts[k].size();
    }
    if (found == TextView::npos) break;
    // The address takes the printable ASCII around its mark: its scheme before "://", its
    // path and query after.
    size_t start = found;
    while (start > from && isAddressChar(line[start - 1])) --start;
    size_t end = found + length;
    while (end < line.size() && isAddressChar(line[end])) ++end;
    if (!ranges.empty() && ranges.back().end >= start)
      ranges.back().end = end;
    else
      ranges.push_back({start, end});
    from = end;
  }
  return ranges;
}

bool IsMarkdownHeading(TextView line) {
  size_t marks = 0;
  while (marks < line.size() && line[marks] == u'#') ++marks;
  return marks >= 1 && marks <= 6 && marks + 1 < line.size() && (line[marks] == u' ' || line[marks] == u'\t');
}

Text MarkdownItemIndent(TextView line) {
  size_t lead = 0;
  while (lead < line.size() && (line[lead] == u' ' || line[lead] == u'\t')) ++lead;
  size_t mark = lead;
  if (mark < line.size() && (line[mark] == u'*' || line[mark] == u'+' || line[mark] == u'-')) {
    ++mark;
  } else {
    while (mark < line.size() && mark - lead < 10 && IsAsciiDigit(line[mark])) ++mark;
    if (mark == lead || mark >= line.size() || line[mark] != u'.') return Text();
    ++mark;
  }
  if (mark + 1 >= line.size() || (line[mark] != u' ' && line[mark] != u'\t')) return Text();
  Text indent(line.substr(0, lead));
  indent.append(mark + 1 - lead, u' ');
  return indent;
}

std::vector<KeptRange> MarkdownKeptRanges(TextView line) {
  std::vector<KeptRange> ranges;
  const size_t size = line.size();
  // Code spans: a run of backquotes up to the next run of the same length. Each length has
  // its runs in order, and a cursor into them, so matching stays linear.
  struct Run {
    size_t start, length;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < size;) {
    if (line[i] == u'\\' && i + 1 < size) {
      i += 2;  // an escaped backquote opens nothing
      continue;
    }
    if (line[i] != u'`') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < size && line[end] == u'`') ++end;
    runs.push_back({i, end - i});
    i = end;
  }
  std::unordered_map<size_t, std::vector<size_t>> runsOfLength;
  for (size_t r = 0; r < runs.size(); ++r) runsOfLength[runs[r].length].push_back(r);
  std::unordered_map<size_t, size_t> cursor;
  std::vector<KeptRange> spans;
  for (size_t r = 0; r < runs.size(); ++r) {
    const std::vector<size_t>& same = runsOfLength[runs[r].length];
    size_t& at = cursor[runs[r].length];
    while (at < same.size() && same[at] <= r) ++at;
    if (at == same.size()) continue;
    const Run& close = runs[same[at]];
    spans.push_back({runs[r].start, close.start + close.length});
    r = same[at];  // the runs inside the span are code
  }
  // Addresses: "](" up to its closing parenthesis, or "<scheme:...>", outside code spans.
  size_t span = 0;
  for (size_t i = 0; i < size; ++i) {
    while (span < spans.size() && spans[span].end <= i) ranges.push_back(spans[span++]);
    if (span < spans.size() && spans[span].start <= i) {
      i = spans[span].end - 1;
      continue;
    }
    if (line[i] == u'\\') {
      ++i;
      continue;
    }
    size_t end = 0;
    if (line[i] == u']' && i + 1 < size && line[i + 1] == u'(') {
      int depth = 0;
      size_t j = i + 1;
      for (; j < size && line[j] != u' '; ++j) {
        if (line[j] == u'\\') {
          ++j;
        } else if (line[j] == u'(') {
          ++depth;
        } else if (line[j] == u')' && --depth == 0) {
          end = j + 1;
          break;
        }
      }
      if (!end) i = j - 1;  // an unclosed address: what it swept holds no other
    } else if (line[i] == u'<' && i + 1 < size && ((line[i + 1] | 0x20) >= u'a' && (line[i + 1] | 0x20) <= u'z')) {
      size_t j = i + 1;
      bool scheme = false;
      for (; j < size && line[j] != u' ' && line[j] != u'<' && line[j] != u'>'; ++j) scheme = scheme || line[j] == u':';
      if (j < size && line[j] == u'>' && scheme) end = j + 1;
    }
    if (end) {
      ranges.push_back({i, end});
      i = end - 1;
    }
  }
  while (span < spans.size()) ranges.push_back(spans[span++]);
  return ranges;
}

}  // namespace quillet
