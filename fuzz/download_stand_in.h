// The download functions of the loader, replaced for the fuzz targets: no target ever
// touches the network. A "download" writes the body the target chose into the file.
#pragma once

#include <string>

#include "load/download.h"

namespace quillet::fuzz {

struct StandInDownload {
  DownloadStatus Status = DownloadStatus::kDone;
  std::string Body;
  std::string LastUrl;   // the address the loader asked for
  std::string LastPath;  // the file it asked the body to go to
  int Calls = 0;
};

StandInDownload& Downloads();

}  // namespace quillet::fuzz
