// The address helpers: percent-encoding of typed addresses, the parts links are resolved
// against, resolution of links and of relative file paths.
//
// Checks: encoding is lossless (decoding the escapes it added gives the UTF-8 of the typed
// address) and leaves no blank, control or non-ASCII character after the host; the site root
// and scheme are prefixes of the address; the base folder ends with "/" for a web address;
// a resolved link ends with the link as written.
#include <cstdint>
#include <string>

#include "engine/converter.h"
#include "engine/url.h"
#include "engine/url_encode.h"
#include "fuzz/fuzz_support.h"

namespace quillet::fuzz {
namespace {

// The bytes a percent-encoded text stands for.
std::string PercentDecoded(const Text& text) {
  auto hex = [](char16_t c) { return c <= u'9' ? c - u'0' : c - u'A' + 10; };
  std::string bytes;
  Text run;  // characters between escapes, converted together (surrogate pairs stay whole)
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'%' && i + 2 < text.size()) {
      bytes += ToUtf8(run);
      run.clear();
      bytes += static_cast<char>(hex(text[i + 1]) << 4 | hex(text[i + 2]));
      i += 2;
    } else {
      run += text[i];
    }
  }
  return bytes + ToUtf8(run);
}

// The text after the scheme's "://" and the authority, where every character was encoded.
TextView AfterAuthority(TextView url) {
  const size_t schemeEnd = url.find(u"://");
  const TextView rest = url.substr(schemeEnd + 3);
  const size_t end = rest.find_first_of(u"/?#");
  return end == TextView::npos ? TextView() : rest.substr(end);
}

void CheckPercentEncoding(const Text& url) {
  const Text encoded = PercentEncodeUrl(url);
  FUZZ_CHECK(PercentEncodeUrl(encoded) == encoded || encoded == url);
  if (url.find(u'%') != Text::npos || url.find(u"://") == Text::npos) {
    FUZZ_CHECK(encoded == url);
    return;
  }
  // A lone surrogate has no UTF-8 form: in an encoded part it leaves the address unchanged,
  // in the host (kept as typed) it stays where it is.
  if (HasLoneSurrogate(url)) return;
  FUZZ_CHECK(PercentDecoded(encoded) == ToUtf8(url));
  for (const char16_t c : AfterAuthority(encoded)) FUZZ_CHECK(c > u' ' && c < 0x7F);
}

}  // namespace
}  // namespace quillet::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace quillet;
  using namespace quillet::fuzz;
  InputReader data(bytes, size);
  const bool rawUnits = data.ReadBool();
  const std::string documentBytes = data.ReadString(256);
  const Text document = rawUnits ? UnitsOf(documentBytes) : FromUtf8(documentBytes);
  const Text link = FromUtf8(data.ReadRest());

  CheckPercentEncoding(document);
  CheckPercentEncoding(link);

  Converter cv;
  cv.SourceUrl = PercentEncodeUrl(document);
  cv.SiteRoot = SiteRootOf(cv.SourceUrl);
  cv.UrlScheme = UrlSchemeOf(cv.SiteRoot);
  cv.BaseUrl = BaseUrlOf(cv.SourceUrl);
  FUZZ_CHECK(StartsWith(cv.SourceUrl, cv.SiteRoot));
  FUZZ_CHECK(StartsWith(cv.SiteRoot, cv.UrlScheme));
  if (StartsWith(cv.SourceUrl, u"http://") || StartsWith(cv.SourceUrl, u"https://")) {
    FUZZ_CHECK(EndsWith(cv.BaseUrl, u"/"));
    FUZZ_CHECK(StartsWith(cv.BaseUrl, cv.SiteRoot));
  }

  (void)IsExternalLink(link);
  (void)IsRelativeUrl(cv, link);
  const Text resolved = ResolveUrl(cv, link);
  FUZZ_CHECK(EndsWith(resolved, link));
  (void)ResolveRelativePath(link, document);
  return 0;
}
