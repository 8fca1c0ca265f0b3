// Downloads through libcurl, loaded when the first download starts. Linking it would make
// every start of the program load its two dozen libraries (TLS, Kerberos, LDAP, SSH, ...),
// which costs more than converting a page; most runs never download anything.
#include "load/download.h"

#define CURL_DISABLE_TYPECHECK  // calls go through the function pointers below
#include <curl/curl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>
#include <system_error>

namespace quillet {
namespace {

struct CurlLibrary {
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL* curl, CURLoption option, ...);
  CURLcode (*easy_perform)(CURL* curl);
  void (*easy_cleanup)(CURL* curl);
  curl_slist* (*slist_append)(curl_slist* list, const char* text);
  void (*slist_free_all)(curl_slist* list);
};

template <class Function>
bool Resolve(void* library, const char* name, Function& target) {
  target = reinterpret_cast<Function>(dlsym(library, name));
  return target != nullptr;
}

const CurlLibrary* Load() {
  static CurlLibrary curl;
  // The OpenSSL build first, the GnuTLS build when only that one is installed.
  void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!library) library = dlopen("libcurl-gnutls.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  bool complete = Resolve(library, "curl_global_init", curl.global_init) &&
                  Resolve(library, "curl_easy_init", curl.easy_init) &&
                  Resolve(library, "curl_easy_setopt", curl.easy_setopt) &&
                  Resolve(library, "curl_easy_perform", curl.easy_perform) &&
                  Resolve(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                  Resolve(library, "curl_slist_append", curl.slist_append) &&
                  Resolve(library, "curl_slist_free_all", curl.slist_free_all);
  if (!complete || curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
  return &curl;  // kept loaded for the rest of the run
}

// The loaded and initialised library, or null when it cannot be loaded or initialised
// (the download then fails as a session that cannot be opened).
const CurlLibrary* LoadCurl() {
  static const CurlLibrary* const loaded = Load();
  return loaded;
}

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

}  // namespace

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

}  // namespace quillet
