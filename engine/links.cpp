// Links and images. A link's text stays in the line and its address can follow it between
// bracket strings; an image is written as its ALT text and/or its address between brackets.
// In Markdown mode these take the forms [text](address) and ![alt](address).
#include "engine/handlers.h"
#include "engine/tags.h"
#include "engine/url.h"

namespace quillet {

namespace {

// The address to write after the link's text, or empty when none is to be written.
// Whether a link is external is judged on the HREF as written, before resolution.
Text LinkAddressToWrite(const Converter& cv, TextView token, TextView name) {
  Text href = TagAttr(token, name, u"HREF");
  if (cv.OnlyExLink && !IsExternalLink(href)) return {};
  return LocalLinkAddress(cv, ResolveUrl(cv, href));
}

void LinkStart(Converter& cv, TextView token, TextView name) {
  if (!cv.InsertLink) return;
  cv.Run.LinkAddr = LinkAddressToWrite(cv, token, name);
  if (cv.Markdown && !cv.Run.LinkAddr.empty()) cv.AppendOpeningMark(u"[");
}

// A link left open keeps its address until the next end tag; an end tag without an open
// link writes nothing.
void LinkEnd(Converter& cv, TextView /*token*/, TextView /*name*/) {
  if (!cv.InsertLink || cv.Run.LinkAddr.empty()) return;
  Text address = cv.LinkBraStr + cv.Run.LinkAddr + cv.LinkKetStr;
  // The breaks stay inside the one line, so the address stands on a line of its own in
  // the written text while alignment and wrapping still see a single line.
  if (cv.AddCrLink) address = u"\r\n" + address + u"\r\n";
  // The address follows the link's text as its closing mark does.
  cv.AppendClosingMark(cv.Markdown ? u"]" + address : address);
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
    entry += alt.empty() ? cv.DefAltStr : alt;
  }

  Text src = cv.AddImgSrc ? ResolveUrl(cv, TagAttr(token, name, u"SRC")) : Text();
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
  if (cv.UseAltStr || cv.AddImgSrc) cv.AppendInline(ImageEntry(cv, token, name));
}

constexpr HandlerEntry kLinkHandlers[] = {
    {u"A", LinkStart},
    {u"/A", LinkEnd},
    {u"IMG", Image},
};

}  // namespace

std::span<const HandlerEntry> LinkHandlers() { return kLinkHandlers; }

}  // namespace quillet
