// The stages that prepare a document's tokens for the walk. Each takes one token at a time,
// so the whole preparation runs as one pass over the source lines, without a token list.
#pragma once

#include <utility>
#include <vector>

#include "engine/settings.h"
#include "engine/tags.h"
#include "util/text_scan.h"

namespace quillet {

// The token that stands after the tokens of each source line.
inline constexpr char16_t kLineEndMarker[] = u"</>";

// The text token a block deleted by class or id leaves behind: white space, so that the
// words on its two sides stay apart.
inline constexpr char16_t kWhiteSpaceToken[] = u" ";

// Cuts one source line into tokens, then gives the line-end marker. A token starting with
// "<" runs to the next ">"; any other token ends before the next "<" or after the next ">",
// whichever comes first. Without such an end the token takes the rest of the line.
// Tokens are views of `line`.
template <class Take>
void CutLine(TextView line, Take&& take) {
  size_t pos = 0;
  while (pos < line.size()) {
    size_t end;  // one past the token's last character
    if (line[pos] == u'<') {
      const size_t gt = FindUnit(line, pos + 1, u'>');
      end = gt == TextView::npos ? line.size() : gt + 1;
    } else {
      const size_t mark = FindEither(line, pos, u'<', u'>');
      end = mark == TextView::npos ? line.size() : line[mark] == u'>' ? mark + 1 : mark;
    }
    take(line.substr(pos, end - pos));
    pos = end;
  }
  take(TextView(kLineEndMarker));
}

// Whether `view` lies inside the storage of `text`.
inline bool Within(TextView view, const Text& text) {
  return !text.empty() && view.data() >= text.data() && view.data() + view.size() <= text.data() + text.size();
}

// Comments, and SCRIPT, NOSCRIPT and STYLE with their content. Comments go first, so a
// SCRIPT inside a comment starts nothing.
class HiddenContentFilter {
 public:
  bool Drops(TextView token) {
    const bool anyOpen = comments_.InRange() || scripts_.InRange() || noscripts_.InRange() || styles_.InRange();
    if (!anyOpen && !MayStartRange(token)) return false;
    return comments_.Drops(token) || scripts_.Drops(token) || noscripts_.Drops(token) ||
           styles_.Drops(token);
  }

 private:
  // Every start marker begins with "<" and "!", "S" or "N" (a letter in either case), which
  // no text token and few tags do: most tokens need no marker compared.
  static bool MayStartRange(TextView token) {
    if (token.size() < 2 || token[0] != u'<') return false;
    const char16_t second = UpperAsciiChar(token[1]);
    return second == u'!' || second == u'S' || second == u'N';
  }

  RangeFilter comments_{u"<!--", u"-->"};
  RangeFilter scripts_{u"<SCRIPT", u"</SCRIPT>"};
  RangeFilter noscripts_{u"<NOSCRIPT", u"</NOSCRIPT>"};
  RangeFilter styles_{u"<STYLE", u"</STYLE>"};
};

// Joins a tag written over several source lines into one token, the line breaks as single
// spaces. An open tag is held back until its ">" arrives (or the document ends). The tag is
// copied as it comes, so no earlier source line is read again: a line can be given back as
// soon as its tokens are through.
class TagJoiner {
 public:
  template <class Take>
  void Pass(TextView token, Take&& take) {
    if (!inTag_) {
      if (token.starts_with(u'<') && !token.ends_with(u'>')) {
        inTag_ = true;
        joined_.assign(token);
        return;
      }
      take(token);
      return;
    }
    if (token == kLineEndMarker) return;
    joined_.append(1, u' ').append(token);
    if (token.ends_with(u'>')) {
      inTag_ = false;
      take(TextView(joined_));
    }
  }

  // Gives the tag still open at the end of the document, as joined so far.
  template <class Take>
  void Finish(Take&& take) {
    if (!inTag_) return;
    inTag_ = false;
    take(TextView(joined_));
  }

  // Whether `token` lies in the joiner's own text (valid only until the next token).
  bool Owns(TextView token) const { return Within(token, joined_); }
  // The text of a token it owns, taken without a copy when the token is the whole tag.
  Text Take(TextView token) {
    if (token.data() == joined_.data() && token.size() == joined_.size()) return std::exchange(joined_, Text());
    return Text(token);
  }

 private:
  bool inTag_ = false;
  Text joined_;  // the tag so far
};

// Trims tags, and collapses runs of spaces in text, leaving PRE and XMP content as written.
// A text token keeps one white-space character at each end where the source had white
// space (a token of white space only becomes one such character): the walk needs to know
// where words stood apart, and where a tag or a line end joined them.
class SpaceNormalizer {
 public:
  TextView Normalize(TextView token);
  // Whether `token` lies in the normalizer's own text (valid only until the next token).
  bool Owns(TextView token) const { return Within(token, collapsed_); }

 private:
  TextView NormalizeText(TextView token);

  bool inPre_ = false;
  bool inXmp_ = false;
  Text collapsed_;
};

// Deletes every DIV/SECTION/ARTICLE/NAV/TABLE/UL/OL/DL element whose attribute `attr`
// equals `value` exactly, with its content; nested elements of the same name are counted
// so the matching end tag ends the block.
class BlockDeleter {
 public:
  BlockDeleter(TextView attr, TextView value) : attr_(attr), value_(value) {}
  bool Drops(TextView token);
  // Whether a block is being deleted, so that the next token belongs to it.
  bool Deleting() const { return deleting_; }

 private:
  Text attr_;
  Text value_;
  bool deleting_ = false;
  Text element_;
  int depth_ = 0;
  Text name_;
};

// The stages chained in order: hidden content, split tags, white space, then the blocks
// the settings delete (by class, then by id), each of which leaves a kWhiteSpaceToken in
// its place. `take` receives every token that is kept; a token is valid only during that call.
class TokenPipeline {
 public:
  explicit TokenPipeline(const ConvertSettings& settings);

  template <class Take>
  void Feed(TextView line, Take&& take) {
    CutLine(line, [&](TextView token) {
      if (hidden_.Drops(token)) return;
      joiner_.Pass(token, [&](TextView joined) { AfterJoin(joined, take); });
    });
  }

  template <class Take>
  void Finish(Take&& take) {
    joiner_.Finish([&](TextView joined) { AfterJoin(joined, take); });
  }

  // Whether a token given to `take` lies in a stage's own text, which the next token may
  // overwrite (all others are views of the source lines).
  bool Owns(TextView token) const { return joiner_.Owns(token) || spaces_.Owns(token); }
  // The text of a token a stage owns, to keep: a joined tag is taken whole, without a copy,
  // which matters for a tag that never closes and takes the rest of the document.
  Text Keep(TextView token) { return joiner_.Owns(token) ? joiner_.Take(token) : Text(token); }

 private:
  template <class Take>
  void AfterJoin(TextView token, Take& take) {
    token = spaces_.Normalize(token);
    if (!token.empty()) PastDeleters(token, 0, take);
  }

  // Gives `token` to the deleters from `first` on, and to `take` when none drops it.
  template <class Take>
  void PastDeleters(TextView token, size_t first, Take& take) {
    for (size_t i = first; i < deleters_.size(); ++i) {
      const bool started = !deleters_[i].Deleting();
      if (!deleters_[i].Drops(token)) continue;
      if (started) PastDeleters(TextView(kWhiteSpaceToken), i + 1, take);
      return;
    }
    take(token);
  }

  HiddenContentFilter hidden_;
  TagJoiner joiner_;
  SpaceNormalizer spaces_;
  std::vector<BlockDeleter> deleters_;
};

}  // namespace quillet
