// What downloads share on every system: the loader's options and which addresses are local.
#include "load/download.h"

#include <algorithm>
#include <cstdlib>

namespace quillet {
namespace {

std::string_view HostOf(std::string_view url) {
  const size_t schemeEnd = url.find("://");
  std::string_view rest = schemeEnd == std::string_view::npos ? url : url.substr(schemeEnd + 3);
  rest = rest.substr(0, std::min(rest.find_first_of("/?#"), rest.size()));
  const size_t at = rest.rfind('@');
  if (at != std::string_view::npos) rest = rest.substr(at + 1);
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    return close == std::string_view::npos ? std::string_view() : rest.substr(1, close - 1);
  }
  return rest.substr(0, std::min(rest.find(':'), rest.size()));
}

// The fault tests of the real program cannot wait a minute for each stalled server: the
// variable QUILLET_TEST_DOWNLOAD_TIMEOUT (seconds, 1 to 600) shortens the connection and
// stall time-outs. It is read here only, and no settings file can set it.
DownloadOptions InitialLoaderOptions() {
  DownloadOptions options;
  const char* text = std::getenv("QUILLET_TEST_DOWNLOAD_TIMEOUT");
  char* end = nullptr;
  const long seconds = text ? std::strtol(text, &end, 10) : 0;
  if (text && *text && *end == '\0' && seconds >= 1 && seconds <= 600) {
    options.ConnectTimeoutSeconds = seconds;
    options.StallTimeoutSeconds = seconds;
  }
  return options;
}

}  // namespace

DownloadOptions& LoaderDownloadOptions() {
  thread_local DownloadOptions options = InitialLoaderOptions();
  return options;
}

bool IsLoopbackUrl(std::string_view url) { return IsLoopbackHost(std::string(HostOf(url))); }

}  // namespace quillet
