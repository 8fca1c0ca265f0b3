// The document's head: HEAD keeps its content out of the text, TITLE gathers the title,
// META gives the description and keywords, BASE replaces the addresses links resolve against.
#include "engine/handlers.h"
#include "engine/tags.h"
#include "engine/url_encode.h"

namespace quillet {
namespace {

void HeadStart(Converter& cv, TextView, TextView) { cv.InHead = true; }

// "/HEAD" and "BODY" both end the head, and with it an unclosed TITLE inside it.
void HeadEnd(Converter& cv, TextView, TextView) {
  cv.InHead = false;
  cv.Run.TitleDepth = 0;
}

void TitleStart(Converter& cv, TextView, TextView) { ++cv.Run.TitleDepth; }

void TitleEnd(Converter& cv, TextView, TextView) { cv.Run.TitleDepth = 0; }

void Base(Converter& cv, TextView token, TextView name) {
  Text href = TagAttr(token, name, u"HREF");
  if (href.empty()) return;
  if (!EndsWith(href, u"/")) href += u'/';
  cv.BaseUrl = href;
  // The same site root as the loader's, so root-relative links resolve alike.
  cv.SiteRoot = SiteRootOf(cv.BaseUrl);
  cv.UrlScheme = UrlSchemeOf(cv.SiteRoot);
}

// A later META of the same name wins, even with an empty CONTENT.
void Meta(Converter& cv, TextView token, TextView name) {
  const Text metaName = TagAttr(token, name, u"NAME");
  if (metaName.empty()) return;
  if (EqualsNoCase(metaName, u"description")) {
    cv.Run.Description = TagAttr(token, name, u"CONTENT");
  } else if (EqualsNoCase(metaName, u"keywords")) {
    cv.Run.Keywords = TagAttr(token, name, u"CONTENT");
  }
}

constexpr HandlerEntry kHeadHandlers[] = {
    {u"HEAD", HeadStart},   {u"/HEAD", HeadEnd}, {u"BODY", HeadEnd}, {u"TITLE", TitleStart},
    {u"/TITLE", TitleEnd},  {u"BASE", Base},     {u"META", Meta},
};

}  // namespace

std::span<const HandlerEntry> HeadHandlers() { return kHeadHandlers; }

}  // namespace quillet
