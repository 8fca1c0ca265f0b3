/*
 * Answers the loader's download calls from one process-wide record: a target sets status and body
 * beforehand, then reads back the call count, address and path.
 */
#include "fuzz/download_stand_in.h"

#include <cstdio>
#include <string_view>

namespace quillet {

namespace fuzz {
// The record outlives one input, so a target resets it before each load.
StandInDownload& Downloads() {
  static StandInDownload downloads;
  return downloads;
}
}  // namespace fuzz

DownloadOptions& LoaderDownloadOptions() {
  static DownloadOptions options;
  return options;
}

DownloadStatus DownloadToFile(const std::string& url, const std::string& path, const DownloadOptions&) {
  fuzz::StandInDownload& download = fuzz::Downloads();
  ++download.Calls;
  download.LastUrl = url;
  download.LastPath = path;
  // These two return before the file is opened, leaving none behind; kCannotOpen still writes the
  // body.
  if (download.Status == DownloadStatus::kNotConnected || download.Status == DownloadStatus::kNoSession) {
    return download.Status;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  std::fwrite(download.Body.data(), 1, download.Body.size(), file);
  std::fclose(file);
  return download.Status;
}

bool InternetGetConnectedState() { return true; }

bool IsLoopbackUrl(std::string_view) { return true; }

}  // namespace quillet
