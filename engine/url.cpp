#include "engine/url.h"

#include "engine/converter.h"
#include "util/path.h"
#include "util/regex.h"

namespace quillet {

namespace {

// The address classes. Letter case counts in all of them, and each is compiled once.
const Regex& ExternalPattern() {
  static const Regex pattern(u"^(https?|mailto):|^//");
  return pattern;
}

const Regex& AbsolutePattern() {
  static const Regex pattern(u"^(https?|mailto|file):|^//");
  return pattern;
}

bool IsSchemeRelative(TextView address) {
  static const Regex pattern(u"^//[^/]");
  return pattern.Matches(address);
}

bool IsRootRelative(TextView address) {
  static const Regex pattern(u"^/[^/]");
  return pattern.Matches(address);
}

// A path with a NUL character names no file, though the system would read it only up to
// the NUL and might find one.
bool IsExistingFile(TextView path) {
  return path.find(u'\0') == TextView::npos && IsRegularFile(path);
}

}  // namespace

bool IsExternalLink(TextView address) { return ExternalPattern().Matches(address); }

bool IsRelativeUrl(const Converter& /*cv*/, TextView address) {
  return !address.empty() && !AbsolutePattern().Matches(address);
}

Text ResolveUrl(const Converter& cv, TextView address) {
  if (address.empty()) return {};
  if (!cv.UrlScheme.empty() && IsSchemeRelative(address)) return cv.UrlScheme + Text(address);
  if (!cv.SiteRoot.empty() && IsRootRelative(address)) return cv.SiteRoot + Text(address);
  if (!cv.BaseUrl.empty() && IsRelativeUrl(cv, address)) return cv.BaseUrl + Text(address);
  return Text(address);
}

Text ResolveRelativePath(TextView path, TextView documentPath) {
  if (path.empty() || IsAbsolutePath(path)) return Text(path);
  Text dir = DirName(documentPath);
  if (dir.empty()) return Text(path);

  static const Text kParentStep = Text(u"..") + kPathSeparator;
  TextView rest = path;
  while (StartsWith(rest, kParentStep) && dir.find(kPathSeparator) != Text::npos) {
    dir.erase(dir.rfind(kPathSeparator));
    rest.remove_prefix(kParentStep.size());
  }
  // Climbing above the root leaves an empty folder; the separator put in front of the
  // rest then makes it a path from the root again.
  if (!EndsWith(dir, Text(1, kPathSeparator))) dir += kPathSeparator;
  return dir + Text(rest);
}

Text LocalLinkAddress(const Converter& cv, TextView address) {
  if (cv.SourcePath.empty() || !IsRelativeUrl(cv, address)) return Text(address);
  Text path = ResolveRelativePath(TextBefore(address, u"#"), cv.SourcePath);
  Text fragment = TextAfter(address, u"#");
  // A document named by a relative path gives no absolute target to write after "file://";
  // the link then keeps its relative form, which still works beside the document.
  if (!IsAbsolutePath(path) || !IsExistingFile(path)) return Text(address);

  Text url = u"file://" + path;
  if (!fragment.empty()) url += u"#" + fragment;
  return url;
}

}  // namespace quillet
