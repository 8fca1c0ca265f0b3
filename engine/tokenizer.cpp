#include "engine/tokenizer.h"

#include "engine/tags.h"

namespace quillet {
namespace {

// Appends the tokens of one source line. The positions of the next "<" and ">" are
// remembered, so a line of any length is cut in one pass.
void CutLine(TextView line, StringList& tokens) {
  size_t pos = 0;
  size_t lt = line.find(u'<');
  size_t gt = line.find(u'>');
  while (pos < line.size()) {
    if (lt != TextView::npos && lt < pos) lt = line.find(u'<', pos);
    if (gt != TextView::npos && gt < pos) gt = line.find(u'>', pos);
    size_t end;  // one past the token's last character
    if (lt == TextView::npos || lt == pos) {
      if (gt == TextView::npos) break;
      end = gt + 1;
    } else {
      end = (gt != TextView::npos && gt < lt) ? gt + 1 : lt;
    }
    tokens.emplace_back(line.substr(pos, end - pos));
    pos = end;
  }
  if (pos < line.size()) tokens.emplace_back(line.substr(pos));
  tokens.emplace_back(kLineEndMarker);
}

// Text tokens lose characters up to U+0020 at both ends, and runs of spaces become one.
Text NormalizeText(TextView token) {
  Text trimmed = TrimControls(token);
  Text out;
  out.reserve(trimmed.size());
  for (char16_t c : trimmed)
    if (!(c == u' ' && !out.empty() && out.back() == u' ')) out += c;
  return out;
}

}  // namespace

StringList CutTokens(const StringList& sourceLines) {
  StringList tokens;
  tokens.reserve(sourceLines.size() * 4);
  for (const Text& line : sourceLines) CutLine(line, tokens);
  return tokens;
}

void RemoveHiddenContent(StringList& tokens) {
  RemoveRanges(tokens, u"<!--", u"-->");
  RemoveRanges(tokens, u"<SCRIPT", u"</SCRIPT>");
  RemoveRanges(tokens, u"<NOSCRIPT", u"</NOSCRIPT>");
  RemoveRanges(tokens, u"<STYLE", u"</STYLE>");
}

void JoinSplitTags(StringList& tokens) {
  bool inTag = false;
  size_t kept = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    Text& token = tokens[i];
    if (inTag) {
      if (token == kLineEndMarker) continue;
      Text& open = tokens[kept - 1];
      open += u' ';
      open += token;
      if (token.ends_with(u'>')) inTag = false;
      continue;
    }
    if (token.starts_with(u'<')) inTag = !token.ends_with(u'>');
    if (kept != i) tokens[kept] = std::move(token);
    ++kept;
  }
  tokens.resize(kept);
}

void NormalizeWhiteSpace(StringList& tokens) {
  bool inPre = false, inXmp = false;
  size_t kept = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    Text& token = tokens[i];
    Text name = TagName(token);
    if (inPre) {
      if (name == u"/PRE") inPre = false;
    } else if (inXmp) {
      if (name == u"/XMP") inXmp = false;
    } else if (!name.empty()) {
      token = TrimControls(token);
      if (name == u"PRE") inPre = true;
      if (name == u"XMP") inXmp = true;
    } else {
      token = NormalizeText(token);
      if (token.empty()) continue;
    }
    if (kept != i) tokens[kept] = std::move(token);
    ++kept;
  }
  tokens.resize(kept);
}

}  // namespace quillet
