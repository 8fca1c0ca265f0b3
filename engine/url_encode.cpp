#include "engine/url_encode.h"

#include <algorithm>
#include <optional>

namespace quillet {
namespace {

// An address cut into its parts; each part keeps its leading separator ("?", "#").
struct UrlParts {
  TextView Prefix;     // scheme and "://"
  TextView Authority;  // user information, host and port
  TextView Path;       // empty or starting with "/"
  TextView Query;      // empty or starting with "?"
  TextView Fragment;   // empty or starting with "#"
};

std::optional<UrlParts> SplitUrl(TextView url) {
  const size_t schemeEnd = url.find(u"://");
  if (schemeEnd == TextView::npos) return std::nullopt;
  UrlParts parts;
  parts.Prefix = url.substr(0, schemeEnd + 3);
  TextView rest = url.substr(schemeEnd + 3);
  const size_t authorityEnd = std::min(rest.find_first_of(u"/?#"), rest.size());
  parts.Authority = rest.substr(0, authorityEnd);
  rest = rest.substr(authorityEnd);
  const size_t pathEnd = std::min(rest.find_first_of(u"?#"), rest.size());
  parts.Path = rest.substr(0, pathEnd);
  rest = rest.substr(pathEnd);
  const size_t queryEnd = std::min(rest.find(u'#'), rest.size());
  parts.Query = rest.substr(0, queryEnd);
  parts.Fragment = rest.substr(queryEnd);
  return parts;
}

// Separators each part keeps besides the plain characters.
constexpr TextView kUserInfoKeep = u":";
constexpr TextView kPathKeep = u":@/";
constexpr TextView kQueryKeep = u":@/?";

bool IsHttpAddress(TextView url) {
  return StartsWith(url, u"http://") || StartsWith(url, u"https://");
}

// Characters that stand for themselves in every part: letters, digits, "-._~" and the
// sub-delimiters. Each part adds the separators it may hold.
bool IsPlainUrlChar(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
    return true;
  }
  return TextView(u"-._~!$&'()*+,;=").find(c) != TextView::npos;
}

void AppendEscapedByte(Text& out, unsigned byte) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  out += u'%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

// The UTF-8 bytes of one code point, percent-encoded.
void AppendEscapedCodePoint(Text& out, char32_t cp) {
  if (cp < 0x80) {
    AppendEscapedByte(out, cp);
  } else if (cp < 0x800) {
    AppendEscapedByte(out, 0xC0 | (cp >> 6));
    AppendEscapedByte(out, 0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    AppendEscapedByte(out, 0xE0 | (cp >> 12));
    AppendEscapedByte(out, 0x80 | ((cp >> 6) & 0x3F));
    AppendEscapedByte(out, 0x80 | (cp & 0x3F));
  } else {
    AppendEscapedByte(out, 0xF0 | (cp >> 18));
    AppendEscapedByte(out, 0x80 | ((cp >> 12) & 0x3F));
    AppendEscapedByte(out, 0x80 | ((cp >> 6) & 0x3F));
    AppendEscapedByte(out, 0x80 | (cp & 0x3F));
  }
}

// Appends `part` with every character outside the plain set and `keep` percent-encoded.
// False for a lone surrogate, which has no UTF-8 form.
bool AppendEncoded(Text& out, TextView part, TextView keep) {
  for (size_t i = 0; i < part.size(); ++i) {
    const char16_t c = part[i];
    if (c < 0x80 && (IsPlainUrlChar(c) || keep.find(c) != TextView::npos)) {
      out += c;
    } else if (IsHighSurrogate(c) && i + 1 < part.size() && IsLowSurrogate(part[i + 1])) {
      const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (part[i + 1] - 0xDC00);
      AppendEscapedCodePoint(out, cp);
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      return false;
    } else {
      AppendEscapedCodePoint(out, c);
    }
  }
  return true;
}

// User information is encoded; the host and port are kept as typed (a non-ASCII host
// name is converted to its ASCII form by the HTTP client).
bool AppendAuthority(Text& out, TextView authority) {
  const size_t at = authority.rfind(u'@');
  if (at == TextView::npos) {
    out += authority;
    return true;
  }
  if (!AppendEncoded(out, authority.substr(0, at), kUserInfoKeep)) return false;
  out += authority.substr(at);
  return true;
}

// The first "#" separates the fragment; any later one is data.
bool AppendFragment(Text& out, TextView fragment) {
  if (fragment.empty()) return true;
  out += u'#';
  return AppendEncoded(out, fragment.substr(1), kQueryKeep);
}

}  // namespace

Text PercentEncodeUrl(TextView url) {
  if (url.find(u'%') != TextView::npos) return Text(url);
  const std::optional<UrlParts> parts = SplitUrl(url);
  if (!parts) return Text(url);
  Text out(parts->Prefix);
  if (!AppendAuthority(out, parts->Authority) || !AppendEncoded(out, parts->Path, kPathKeep) ||
      !AppendEncoded(out, parts->Query, kQueryKeep) || !AppendFragment(out, parts->Fragment)) {
    return Text(url);
  }
  return out;
}

Text SiteRootOf(TextView url) {
  const std::optional<UrlParts> parts = IsHttpAddress(url) ? SplitUrl(url) : std::nullopt;
  if (!parts) return Text(url);
  return Text(parts->Prefix) + Text(parts->Authority);
}

Text UrlSchemeOf(TextView siteRoot) { return TextBefore(siteRoot, u"//"); }

Text BaseUrlOf(TextView url) {
  const std::optional<UrlParts> parts = IsHttpAddress(url) ? SplitUrl(url) : std::nullopt;
  if (parts) {
    const Text root = Text(parts->Prefix) + Text(parts->Authority);
    if (parts->Path.empty()) return root + u"/";
    return root + Text(parts->Path.substr(0, parts->Path.rfind(u'/') + 1));
  }
  const size_t slash = url.rfind(u'/');
  return slash == TextView::npos ? Text(url) : Text(url.substr(0, slash + 1));
}

}  // namespace quillet
