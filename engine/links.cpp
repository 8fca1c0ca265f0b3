// Links and images. A link's text stays in the line and its address can follow it between
// bracket strings; an image is written as its ALT text and/or its address between brackets.
// In Markdown mode these take the forms [text](address) and ![alt](address).
#include "engine/handlers.h"
#include "engine/references.h"
#include "engine/tags.h"
#include "engine/url.h"
#include "markdown/markdown.h"

namespace quillet {

namespace {

// The address to write after the link's text, or empty when none is to be written.
// Whether a link is external is judged on the HREF as written, before resolution.
Text LinkAddressToWrite(const Converter& cv, TextView token, TextView name) {
  Text href = TagAttr(token, name, u"HREF");
  if (cv.OnlyExLink && !IsExternalLink(href)) return {};
  return LocalLinkAddress(cv, ResolveUrl(cv, href));
}

// Inside a Markdown code span a link is written as an HTML element.
bool CodeLinkStart(Converter& cv, TextView address) {
  if (address.empty()) return false;
  Text decoded(address);
  DecodeEntitiesInPlace(decoded, false);
  Text attribute;
  for (char16_t c : decoded) {
    if (c == u'&') attribute += u"&amp;";
    else if (c == u'"') attribute += u"&quot;";
    else if (c == u'<') attribute += u"&lt;";
    else attribute += c;
  }
  if (!cv.WriteCodeHtmlTag(u"<a href=\"" + attribute + u"\">")) return false;
  cv.Run.LinkHtml = true;
  return true;
}

void LinkStart(Converter& cv, TextView token, TextView name) {
  if (!cv.InsertLink) return;
  if (cv.Run.CodeStart != Text::npos || cv.Run.CodeHtml) {
    cv.Run.LinkAddr.clear();
    if (cv.Markdown && !cv.Run.LinkHtml) CodeLinkStart(cv, LinkAddressToWrite(cv, token, name));
    return;
  }
  cv.Run.LinkAddr = cv.MarksWritten() ? LinkAddressToWrite(cv, token, name) : Text();
  if (cv.Markdown && !cv.Run.LinkAddr.empty()) cv.AppendOpeningMark(u"[");
}

// In Markdown mode texts in LineBuf are decoded already (the line is not decoded again),
// so an address is decoded here; in the form (address) one with a blank, a bracket or
// parentheses goes between "<" and ">", where it stays one address.
Text MarkdownAddress(const Converter& cv, TextView address, bool inParentheses) {
  Text decoded(address);
  if (!cv.Markdown) return decoded;
  DecodeEntitiesInPlace(decoded, false);
  if (!inParentheses || decoded.find_first_of(u" \t()<>") == Text::npos) return decoded;
  decoded = ReplaceAll(ReplaceAll(decoded, u"<", u"%3C"), u">", u"%3E");
  return u"<" + decoded + u">";
}

// Image texts in Markdown mode: decoded, and escaped like the text of the line.
Text MarkdownImageText(const Converter& cv, TextView text) {
  Text decoded(text);
  if (!cv.Markdown) return decoded;
  DecodeEntitiesInPlace(decoded, true);
  Text escaped;
  AppendMarkdownText(escaped, decoded, u' ', false);
  return escaped;
}

// A link left open keeps its address until the next end tag; an end tag without an open
// link writes nothing.
void LinkEnd(Converter& cv, TextView /*token*/, TextView /*name*/) {
  if (cv.Run.LinkHtml && cv.WriteCodeHtmlTag(u"</a>")) {
    cv.Run.LinkHtml = false;
    return;
  }
  if (!cv.InsertLink || cv.Run.LinkAddr.empty()) return;
  Text address = cv.LinkBraStr + MarkdownAddress(cv, cv.Run.LinkAddr, cv.LinkBraStr == u"(") + cv.LinkKetStr;
  // The breaks stay inside the one line, so the address stands on a line of its own in
  // the written text while alignment and wrapping still see a single line.
  if (cv.AddCrLink) address = u"\r\n" + address + u"\r\n";
  // The address follows the link's text as its closing mark does.
  // A link without text leaves nothing in Markdown: "[](address)" shows nothing.
  if (cv.Markdown)
    cv.AppendClosingMark(u"]" + address, u"[");
  else
    cv.AppendClosingMark(address);
  cv.Run.LinkAddr.clear();
}

// The Markdown image form needs the preset brackets; with any others the plain form is
// written even in Markdown mode.
bool IsMarkdownImage(const Converter& cv) {
  return cv.Markdown && cv.AltBraStr == u"![" && cv.AltKetStr == u"]";
}

Text ImageEntry(const Converter& cv, TextView token, TextView name) {
  const bool markdown = IsMarkdownImage(cv);
  Text entry = cv.AltBraStr;
  if (cv.UseAltStr) {
    Text alt = TagAttr(token, name, u"ALT");
    entry += MarkdownImageText(cv, alt.empty() ? cv.DefAltStr : alt);
  }

  Text src = cv.AddImgSrc ? ResolveUrl(cv, TagAttr(token, name, u"SRC")) : Text();
  if (cv.Markdown) src = markdown ? MarkdownAddress(cv, src, true) : MarkdownImageText(cv, src);
  if (src.empty()) {
    entry += cv.AltKetStr;
    if (markdown) entry += u"()";
  } else if (markdown) {
    entry += cv.AltKetStr + u"(" + src + u")";
  } else {
    if (cv.UseAltStr) entry += u' ';
    entry += src + cv.AltKetStr;
  }
  return entry;
}

// An image's entry is a piece of inline text, spaced from the text around it as a word is.
void Image(Converter& cv, TextView token, TextView name) {
  if ((cv.UseAltStr || cv.AddImgSrc) && cv.MarksWritten()) cv.AppendInline(ImageEntry(cv, token, name));
}

constexpr HandlerEntry kLinkHandlers[] = {
    {u"A", LinkStart},
    {u"/A", LinkEnd},
    {u"IMG", Image},
};

}  // namespace

std::span<const HandlerEntry> LinkHandlers() { return kLinkHandlers; }

}  // namespace quillet
