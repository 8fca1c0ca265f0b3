// Link and image addresses: their classes, resolution against the document's address,
// and the "file://" form of links to files beside a local document.
#pragma once

#include "util/text.h"

namespace quillet {

class Converter;

// An address that leaves the document's site: http, https, mailto or scheme-relative ("//").
bool IsExternalLink(TextView address);

// Not empty and carrying neither an http, https, mailto or file scheme nor a leading "//".
// Letter case counts: "HTTP:" or another scheme ("ftp:") is relative.
bool IsRelativeUrl(const Converter& cv, TextView address);

// Makes an address absolute against the document's UrlScheme, SiteRoot and BaseUrl; the first
// of these that applies is simply put in front. Empty stays empty; nothing is normalised.
Text ResolveUrl(const Converter& cv, TextView address);

// Resolves a relative file path against the folder of `documentPath`, consuming leading
// "../" steps. An empty or absolute path, or a document without a folder, leaves it unchanged.
Text ResolveRelativePath(TextView path, TextView documentPath);

// For a local document (SourcePath set): a relative address whose file exists beside it, as
// "file://" + absolute path, fragment kept. Any other address is returned unchanged.
Text LocalLinkAddress(const Converter& cv, TextView address);

}  // namespace quillet
