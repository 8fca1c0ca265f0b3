// Downloading one http or https address into a file, and the connection check before it.
//
// One interface, an implementation per system: download.cpp holds what every system shares,
// download_curl.cpp the transfer through libcurl, download_posix.cpp the network questions
// put to a POSIX system.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace quillet {

struct DownloadOptions {
  long ConnectTimeoutSeconds = 60;
  // A transfer that moves less than one byte a second for this long is abandoned.
  long StallTimeoutSeconds = 60;
  long MaxRedirects = 20;
  // Called now and then while a transfer runs or waits, at least once a second: a window
  // repaints itself there, so that a slow server never leaves it dead, and sees whether the
  // user asks to stop. Answering false ends the transfer at once (kStopped). Null: nothing.
  bool (*WhileWaiting)() = nullptr;
  // When set and true, the transfer ends at once (kStopped): a job that stops does not wait
  // for the downloads its workers started. Null: never.
  const std::atomic<bool>* Stop = nullptr;
};

// The options LoadDocument downloads with on the calling thread. Tests shorten the time-outs
// here; a job's worker thread starts from a copy of its job's, without WhileWaiting (only the
// window's own thread may repaint it).
DownloadOptions& LoaderDownloadOptions();

enum class DownloadStatus {
  kDone,          // the body (possibly an error page of the server) is in the file
  kNotConnected,  // no network interface is up
  kNoSession,     // the HTTP client could not be set up
  kCannotOpen,    // the address could not be fetched: bad address, other scheme,
                  // no connection to the server, a TLS failure, a stall, a broken transfer
  kStopped,       // WhileWaiting or Stop asked to stop
};

// Fetches `url` (UTF-8) with the agent name "Quillet", the proxies the environment
// configures, the cache bypassed and redirects followed, and streams the body into the
// file `path`, which is created or truncated first. Only http and https are ever fetched.
// Whatever the transfer's outcome the file is left in place for the caller to remove.
// Throws std::system_error when the file cannot be created (nothing is removed then) or
// written (the partial file is removed).
DownloadStatus DownloadToFile(const std::string& url, const std::string& path,
                              const DownloadOptions& options);

// True unless the machine has no network interface up besides loopback (or the question
// cannot be answered, which must not block a download).
bool InternetGetConnectedState();

// True when the host of `url` is a loopback address (127.0.0.0/8, ::1 or localhost),
// which is reachable without any network.
bool IsLoopbackUrl(std::string_view url);
// The same for a host name or address as written in an address, without brackets.
bool IsLoopbackHost(const std::string& host);

}  // namespace quillet
