#include "engine/tokenizer.h"

#include "engine/tags.h"
#include "util/text_scan.h"

namespace quillet {
namespace {

// Appends the tokens of one source line. A token starting with "<" runs to the next ">";
// any other token ends before the next "<" or after the next ">", whichever comes first.
// Without such an end the token takes the rest of the line.
void CutLine(TextView line, std::vector<TextView>& tokens) {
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
    tokens.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  tokens.emplace_back(kLineEndMarker);
}

// Text tokens lose characters up to U+0020 at both ends, and runs of spaces become one.
// Most texts have no run of spaces and stay views of the source.
TextView NormalizeText(TextView token, TokenList& tokens) {
  TextView trimmed = TrimControlsView(token);
  if (!HasDoubled(trimmed, u' ')) return trimmed;
  Text& out = tokens.KeepNew();
  out.reserve(trimmed.size());
  for (char16_t c : trimmed)
    if (!(c == u' ' && !out.empty() && out.back() == u' ')) out += c;
  return out;
}

}  // namespace

TokenList CutTokens(const StringList& sourceLines) {
  TokenList tokens;
  tokens.views.reserve(sourceLines.size() * 4);
  for (const Text& line : sourceLines) CutLine(line, tokens.views);
  return tokens;
}

// Comments go first, so a SCRIPT inside a comment starts nothing; the filters are
// chained in one pass instead of four.
void RemoveHiddenContent(TokenList& tokens) {
  RangeFilter comments(u"<!--", u"-->");
  RangeFilter scripts(u"<SCRIPT", u"</SCRIPT>");
  RangeFilter noscripts(u"<NOSCRIPT", u"</NOSCRIPT>");
  RangeFilter styles(u"<STYLE", u"</STYLE>");
  std::erase_if(tokens.views, [&](TextView token) {
    return comments.Drops(token) || scripts.Drops(token) || noscripts.Drops(token) || styles.Drops(token);
  });
}

void JoinSplitTags(TokenList& tokens) {
  std::vector<TextView>& views = tokens.views;
  bool inTag = false;
  Text* joined = nullptr;  // the open tag's own text, made when its second line joins it
  size_t kept = 0;
  for (size_t i = 0; i < views.size(); ++i) {
    const TextView token = views[i];
    if (inTag) {
      if (token == kLineEndMarker) continue;
      if (!joined) joined = &tokens.KeepNew().assign(views[kept - 1]);
      joined->append(1, u' ').append(token);
      views[kept - 1] = *joined;
      if (token.ends_with(u'>')) {
        inTag = false;
        joined = nullptr;
      }
      continue;
    }
    if (token.starts_with(u'<')) inTag = !token.ends_with(u'>');
    views[kept++] = token;
  }
  views.resize(kept);
}

void NormalizeWhiteSpace(TokenList& tokens) {
  std::vector<TextView>& views = tokens.views;
  bool inPre = false, inXmp = false;
  size_t kept = 0;
  for (size_t i = 0; i < views.size(); ++i) {
    TextView token = views[i];
    if (inPre) {
      if (IsTagNamed(token, u"/PRE")) inPre = false;
    } else if (inXmp) {
      if (IsTagNamed(token, u"/XMP")) inXmp = false;
    } else if (HasTagName(token)) {
      if (IsTagNamed(token, u"PRE")) inPre = true;  // named before trimming, as written
      if (IsTagNamed(token, u"XMP")) inXmp = true;
      token = TrimControlsView(token);
    } else {
      token = NormalizeText(token, tokens);
      if (token.empty()) continue;
    }
    views[kept++] = token;
  }
  views.resize(kept);
}

}  // namespace quillet
