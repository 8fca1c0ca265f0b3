#include "load/download.h"

#include "load/curl_library.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <system_error>

namespace quillet {
namespace {

using CurlHandle = std::unique_ptr<CURL, void (*)(CURL*)>;
using HeaderList = std::unique_ptr<curl_slist, void (*)(curl_slist*)>;

// The open download file. The write callback runs inside libcurl, which is C: it records
// the error number instead of throwing, and the transfer is abandoned.
struct BodySink {
  int Fd = -1;
  int Error = 0;

  ~BodySink() {
    if (Fd >= 0) ::close(Fd);
  }
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const size_t total = size * count;
  for (size_t done = 0; done < total;) {
    const ssize_t written = ::write(sink->Fd, data + done, total - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      sink->Error = written < 0 ? errno : EIO;
      return 0;
    }
    done += static_cast<size_t>(written);
  }
  return total;
}

// O_NOFOLLOW: the fixed name must not let a planted symbolic link redirect the write
// into another file.
void CreateBodyFile(BodySink& sink, const std::string& path) {
  sink.Fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (sink.Fd < 0) {
    throw std::system_error(errno, std::generic_category(),
                            "Cannot create the download file \"" + path + "\"");
  }
}

// A file that could not be written completely is removed: it is ours and of no use.
void CloseBodyFile(BodySink& sink, const std::string& path) {
  const int fd = sink.Fd;
  sink.Fd = -1;
  if (::close(fd) != 0 && sink.Error == 0) sink.Error = errno;
  if (sink.Error != 0) {
    ::unlink(path.c_str());
    throw std::system_error(sink.Error, std::generic_category(),
                            "Cannot write the download file \"" + path + "\"");
  }
}

// "Cache-Control" and "Pragma" ask every cache on the way for a fresh copy.
HeaderList NoCacheHeaders(const CurlLibrary& api) {
  curl_slist* list = api.slist_append(nullptr, "Cache-Control: no-cache");
  curl_slist* full = list ? api.slist_append(list, "Pragma: no-cache") : nullptr;
  if (!full) api.slist_free_all(list);
  return HeaderList(full, api.slist_free_all);
}

// libcurl's progress callback: lets the caller keep its window painted, and ends the transfer
// (a non-zero answer) once the caller wants it stopped, by its Stop flag or by WhileWaiting.
int ReportWaiting(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* options = static_cast<const DownloadOptions*>(data);
  if (options->Stop && options->Stop->load(std::memory_order_relaxed)) return 1;
  return options->WhileWaiting && !options->WhileWaiting() ? 1 : 0;
}

// Sets every option; false when libcurl refuses one (out of memory, a missing feature).
bool Configure(const CurlLibrary& api, CURL* curl, const std::string& url, curl_slist* headers, BodySink& sink,
               const DownloadOptions& options) {
  const bool watched = options.WhileWaiting || options.Stop;
  const CURLcode results[] = {
      api.easy_setopt(curl, CURLOPT_URL, url.c_str()),
      api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https"),
      api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"),
      api.easy_setopt(curl, CURLOPT_USERAGENT, "Quillet"),
      api.easy_setopt(curl, CURLOPT_HTTPHEADER, headers),
      api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L),
      api.easy_setopt(curl, CURLOPT_MAXREDIRS, options.MaxRedirects),
      api.easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, ""),
      api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options.ConnectTimeoutSeconds),
      api.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L),
      api.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.StallTimeoutSeconds),
      api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L),
      api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody),
      api.easy_setopt(curl, CURLOPT_WRITEDATA, &sink),
      api.easy_setopt(curl, CURLOPT_NOPROGRESS, watched ? 0L : 1L),
      api.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, watched ? ReportWaiting : nullptr),
      api.easy_setopt(curl, CURLOPT_XFERINFODATA, &options),
  };
  return std::all_of(std::begin(results), std::end(results),
                     [](CURLcode result) { return result == CURLE_OK; });
}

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

bool IsLoopbackHost(const std::string& host) {
  unsigned char address[sizeof(in6_addr)];
  if (inet_pton(AF_INET, host.c_str(), address) == 1) return address[0] == 127;
  if (inet_pton(AF_INET6, host.c_str(), address) == 1) {
    return std::equal(address, address + sizeof(in6_addr), in6addr_loopback.s6_addr);
  }
  std::string lower = host;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; });
  return lower == "localhost" || lower == "localhost.";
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

DownloadStatus DownloadToFile(const std::string& url, const std::string& path,
                              const DownloadOptions& options) {
  if (!IsLoopbackUrl(url) && !InternetGetConnectedState()) return DownloadStatus::kNotConnected;
  const CurlLibrary* api = LoadCurl();
  if (!api) return DownloadStatus::kNoSession;
  const CurlHandle curl(api->easy_init(), api->easy_cleanup);
  const HeaderList headers = NoCacheHeaders(*api);
  BodySink sink;
  if (!curl || !headers || !Configure(*api, curl.get(), url, headers.get(), sink, options)) {
    return DownloadStatus::kNoSession;
  }
  CreateBodyFile(sink, path);
  const CURLcode result = api->easy_perform(curl.get());
  CloseBodyFile(sink, path);
  if (result == CURLE_ABORTED_BY_CALLBACK) return DownloadStatus::kStopped;
  return result == CURLE_OK ? DownloadStatus::kDone : DownloadStatus::kCannotOpen;
}

bool InternetGetConnectedState() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return true;
  bool connected = false;
  for (const ifaddrs* entry = list; entry && !connected; entry = entry->ifa_next) {
    connected = (entry->ifa_flags & IFF_UP) && !(entry->ifa_flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return connected;
}

bool IsLoopbackUrl(std::string_view url) { return IsLoopbackHost(std::string(HostOf(url))); }

}  // namespace quillet
