// Ending lines: reference decoding, alignment, forced wrapping and emission.
#include <climits>

#include "engine/converter.h"
#include "engine/markdown.h"
#include "engine/references.h"

namespace quillet {
namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Length of the character at `i`: 2 for a surrogate pair, else 1.
size_t CharLength(TextView text, size_t i) {
  return IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
}

// Columns of one character in code page 932: single-byte characters take one.
int CharWidth(TextView text, size_t i) {
  char16_t c = text[i];
  if (CharLength(text, i) == 2) return 2;
  bool singleByte = c <= 0x80 || (c >= 0xF8F0 && c <= 0xF8F3) || (c >= 0xFF61 && c <= 0xFF9F);
  return singleByte ? 1 : 2;
}

bool EqualsAsciiNoCase(TextView a, TextView lowerAscii) {
  if (a.size() != lowerAscii.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t c = a[i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    if (c != lowerAscii[i]) return false;
  }
  return true;
}

}  // namespace

// One tight loop over the code units: two columns each, less one for every single-byte
// character, less two for the low half of every surrogate pair (the pair counts two).
int DisplayWidth(TextView text) {
  long long width = 0;
  const size_t size = text.size();
  for (size_t i = 0; i < size; ++i) {
    const char16_t c = text[i];
    if (c <= 0x80) {
      width += 1;
    } else if (IsHighSurrogate(c) && i + 1 < size && IsLowSurrogate(text[i + 1])) {
      width += 2;
      ++i;
    } else {
      width += (c >= 0xFF61 && c <= 0xFF9F) || (c >= 0xF8F0 && c <= 0xF8F3) ? 1 : 2;
    }
  }
  return width > INT_MAX ? INT_MAX : int(width);
}

void Converter::FlushLine() {
  if (LineBuf.empty()) return;
  if (InHead) {
    LineBuf.clear();
    return;
  }
  if (!InXmp && LineBuf.find(u'&') != Text::npos) LineBuf = DecodeEntities(*this, LineBuf);
  if (InPre || InXmp) {
    OutLines.push_back(std::move(LineBuf));
    LineBuf.clear();
    return;
  }
  int width = DisplayWidth(LineBuf);
  if (!AlignStack.empty() && width > 0 && width < LineWidth) {
    const Text& align = AlignStack.back();
    int indent = 0;
    if (EqualsAsciiNoCase(align, u"center"))
      indent = (LineWidth - width) / 2;
    else if (EqualsAsciiNoCase(align, u"right"))
      indent = LineWidth - width;
    LineBuf.insert(0, size_t(indent), u' ');
    width += indent;  // spaces take a column each
  }
  bool blank = IsBlank(LineBuf);
  if (ForceCr) {
    // Pieces of at least LineWidth columns (one more when a wide character ends them);
    // the remaining width is kept as a running total so long lines cost one pass.
    TextView rest(LineBuf);
    long long restWidth = width;
    while (restWidth > LineWidth && !rest.empty()) {
      size_t length = 0;
      int pieceWidth = 0;
      while (length == 0 || (pieceWidth < LineWidth && length < rest.size())) {
        pieceWidth += CharWidth(rest, length);
        length += CharLength(rest, length);
      }
      EmitLine(rest.substr(0, length));
      rest.remove_prefix(length);
      restWidth -= pieceWidth;
    }
    if (!rest.empty()) EmitLine(blank ? TextView() : rest);
  } else {
    EmitLine(blank ? TextView() : TextView(LineBuf));
  }
  LineBuf.clear();
}

void Converter::EmitLine(TextView line) {
  if (!Markdown || line.empty()) {
    OutLines.emplace_back(line);
    return;
  }
  Text out;
  out.reserve(line.size() + size_t(QuoteDepth) + 2);
  out.append(size_t(QuoteDepth), u'>');
  out += line;
  if (!IsMarkdownBlockLine(line)) out += u"  ";  // a Markdown hard line break
  OutLines.push_back(std::move(out));
}

}  // namespace quillet
