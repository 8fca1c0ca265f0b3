// One document of the list converted exactly as the job would write it, without writing
// anything: the window's preview shows this while the settings change. The same loading,
// rules, conversion, output name and output encoding as RunJob; only an address's bytes may
// come from an earlier download.
#pragma once

#include <memory>

#include "job/job_driver.h"
#include "load/loader.h"
#include "util/string_list.h"
#include "util/text.h"

namespace quillet {

// What a preview depends on: the job's settings and the list entry shown.
struct PreviewRequest {
  JobSettings settings;
  Text item;
  int index = 0;   // the entry's row in the list
  int count = 1;   // entries in the list
  Text fileName;   // the name edit's text, which names a single or joined output
  bool fileNameEdited = false;  // typed by the user, so the first title does not replace it

  bool operator==(const PreviewRequest&) const = default;
};

struct PreviewResult {
  bool loaded = false;   // false: `message` says why there is no output
  StringList lines;      // the document's output lines as the file (or clipboard) holds them
  Text message;          // the job's message for an entry it cannot load or convert
  Text charset;          // the name of the code page the document was read in
  Text title;
  Text outputName;       // the output file's path, or kClipboardName
  double seconds = 0;    // loading, converting and encoding
  bool downloaded = false;  // the entry's bytes came from its address (they can be fetched again)
};

inline constexpr char16_t kClipboardName[] = u"クリップボード";

// Converts the request's document with `cv` (whose settings it replaces). `downloaded`, when
// given, holds the bytes of the entry's address (ItemAddress), fetched earlier; otherwise the
// entry is loaded as the job loads it. Never throws: every failure becomes the message.
PreviewResult ConvertForPreview(const PreviewRequest& request, Converter& cv,
                                std::shared_ptr<const DownloadedDocument> downloaded = nullptr);

}  // namespace quillet
