// Web address texts: percent-encoding of typed addresses and the parts that links are
// resolved against (site root, scheme, base folder).
#pragma once

#include "util/text.h"

namespace quillet {

// A typed address made fit to send: spaces, control characters, characters outside ASCII
// (as the percent-encoded bytes of their UTF-8 form) and the few ASCII characters that
// cannot stand in their part are percent-encoded in the user information, the path, the
// query and the fragment. The scheme, the host, the port and the separators are kept.
// An address that already holds a "%" is taken as encoded and returned unchanged, and so
// is one that cannot be encoded (no "://", or a lone surrogate).
Text PercentEncodeUrl(TextView url);

// Scheme, "//" and authority (host with any user information and port) of an http or
// https address, without path, query or fragment; any other text is returned whole.
// The scheme is matched case-sensitively, as the loader classifies addresses.
Text SiteRootOf(TextView url);

// The part of a site root before its first "//" (the scheme with its colon); the whole
// text when it has none.
Text UrlSchemeOf(TextView siteRoot);

// The folder that relative links resolve against, ending with "/": the address cut after
// the last "/" of its path. An http or https address without a path gives its site root
// and "/". Any other text is cut after its last "/" (unchanged when it has none).
Text BaseUrlOf(TextView url);

}  // namespace quillet
