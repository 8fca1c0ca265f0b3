#include "markdown/markdown.h"

#include <algorithm>

#include "util/regex.h"

namespace quillet {
namespace {

bool IsAsciiPunctuation(char16_t c) {
  return (c >= u'!' && c <= u'/') || (c >= u':' && c <= u'@') || (c >= u'[' && c <= u'`') ||
         (c >= u'{' && c <= u'~');
}

// What surrounds a delimiter: CommonMark's flanking rules look at white space and punctuation.
enum class Side { kSpace, kPunctuation, kOther };

Side Classify(char16_t c) {
  if (c == 0 || c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x00A0 || c == 0x3000)
    return Side::kSpace;
  if (IsAsciiPunctuation(c) || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x2043) ||
      (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF0F) || c == 0xFF1A || c == 0xFF1B ||
      c == 0xFF1F || c == 0xFF20 || (c >= 0xFF3B && c <= 0xFF3D) || c == 0xFF3F || c == 0xFF5B ||
      c == 0xFF5D || (c >= 0xFF5F && c <= 0xFF65))
    return Side::kPunctuation;
  return Side::kOther;
}

bool LeftFlanking(Side before, Side after) {
  return after != Side::kSpace && (after != Side::kPunctuation || before != Side::kOther);
}

bool RightFlanking(Side before, Side after) {
  return before != Side::kSpace && (before != Side::kPunctuation || after != Side::kOther);
}

// "_" inside a word (snake_case) neither opens nor closes.
bool Opens(char16_t c, Side before, Side after) {
  const bool left = LeftFlanking(before, after);
  return c == u'_' ? left && (!RightFlanking(before, after) || before == Side::kPunctuation) : left;
}

bool Closes(char16_t c, Side before, Side after) {
  const bool right = RightFlanking(before, after);
  return c == u'_' ? right && (!LeftFlanking(before, after) || after == Side::kPunctuation) : right;
}

// Whether a "*" or "_" between `before` and `after` could open or close emphasis.
bool CouldDelimit(char16_t c, Side before, Side after) {
  return Opens(c, before, after) || Closes(c, before, after);
}

// How many characters at the start of a line would begin a block: the position of the
// character to escape, or npos.
size_t LineStartMarkup(TextView text) {
  if (text.empty()) return TextView::npos;
  const auto spaceOrEnd = [&](size_t i) { return i >= text.size() || text[i] == u' ' || text[i] == u'\t'; };
  const char16_t c = text[0];
  if (c == u'>') return 0;
  if (c == u'#') {
    size_t n = 0;
    while (n < text.size() && text[n] == u'#') ++n;
    return n <= 6 && spaceOrEnd(n) ? 0 : TextView::npos;
  }
  if (c == u'-' || c == u'+' || c == u'*' || c == u'=') {
    if ((c != u'=') && spaceOrEnd(1)) return 0;  // a list item
    // A rule or a setext underline: the same character (and blanks) over the whole line.
    if (c == u'-' || c == u'=' || c == u'*') {
      const bool all = text.find_first_not_of(std::u16string{c, u' ', u'\t'}) == TextView::npos;
      return all ? 0 : TextView::npos;
    }
    return TextView::npos;
  }
  if (c == u'~' && text.size() >= 3 && text[1] == u'~' && text[2] == u'~') return 0;  // a fence
  size_t digits = 0;
  while (digits < text.size() && digits < 10 && IsAsciiDigit(text[digits])) ++digits;
  if (digits > 0 && digits < 10 && digits < text.size() && (text[digits] == u'.' || text[digits] == u')') &&
      spaceOrEnd(digits + 1))
    return digits;
  return TextView::npos;
}

}  // namespace

bool IsEmphasisMark(char16_t c) { return c == u'*' || c == u'_' || c == u'~'; }

bool CanOpenEmphasis(char16_t mark, char16_t before, char16_t after) {
  return Opens(mark, Classify(before), Classify(after));
}

bool CanCloseEmphasis(char16_t mark, char16_t before, char16_t after) {
  return Closes(mark, Classify(before), Classify(after));
}

bool IsMarkdownBlockLine(TextView line) {
  // Heading, bullet item, numbered item (each with text after the mark), or a code fence.
  static const Regex kBlockLine(u"^(#{1,6}|\\s*[\\*\\+\\-]|\\s*\\d+\\.)\\s.+|^```");
  return kBlockLine.Matches(line);
}

void AppendMarkdownText(Text& out, TextView text, char16_t before, bool lineStart) {
  out.reserve(out.size() + text.size() + 4);
  const size_t blockMark = lineStart ? LineStartMarkup(text) : TextView::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const char16_t prev = i > 0 ? text[i - 1] : before;
    // The character after the text is not known yet: a mark may follow, so it counts as
    // punctuation.
    const Side after = i + 1 < text.size() ? Classify(text[i + 1]) : Side::kPunctuation;
    bool escape = i == blockMark;
    switch (c) {
      case u'*':
      case u'_': escape = escape || CouldDelimit(c, Classify(prev), after); break;
      case u'`':
      case u'[':
      case u']': escape = true; break;
      case u'\\': escape = i + 1 >= text.size() || IsAsciiPunctuation(text[i + 1]); break;
      case u'<': {
        const char16_t next = i + 1 < text.size() ? text[i + 1] : u'a';
        escape = (next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z') || next == u'/' ||
                 next == u'!' || next == u'?';
        break;
      }
      default: break;
    }
    if (escape) out += u'\\';
    out += c;
  }
}

bool FenceTracker::Next(TextView line) {
  const TextView body = line.substr(std::min(line.find_first_not_of(u" >"), line.size()));
  const size_t ticks = std::min(body.find_first_not_of(u'`'), body.size());
  if (fence_ == 0) {
    if (ticks < 3) return false;
    fence_ = ticks;
  } else if (ticks >= fence_ && ticks == body.size()) {
    fence_ = 0;
  }
  return true;
}

size_t LongestBacktickRun(TextView text) {
  size_t longest = 0;
  size_t run = 0;
  for (char16_t c : text) {
    run = c == u'`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace quillet
