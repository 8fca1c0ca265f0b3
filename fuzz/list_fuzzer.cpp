// Input-list files and Internet shortcut files, as the program reads them.
//
// A list file is read as the window loads one (byte-order mark, UTF-8 or Shift_JIS, one
// entry a line, blanks trimmed), its entries normalised as typed ones are, looked up and
// sorted in both orders; the orders must be consistent (antisymmetric and transitive on
// the entries, or sorting is undefined). A shortcut file goes through the loader: its
// address is downloaded (by a stand-in that never touches the network) and converted, and
// the temporary download file is always removed.
#include <algorithm>
#include <cstdint>
#include <string>

#include "app/window/input_list.h"
#include "app/settings/text_file.h"
#include "engine/converter.h"
#include "load/loader.h"
#include "fuzz/download_stand_in.h"
#include "fuzz/fuzz_support.h"
#include "util/path.h"

namespace quillet::fuzz {
namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

void CheckOrder(const StringList& entries, bool natural) {
  const size_t n = std::min<size_t>(entries.size(), 24);
  for (size_t i = 0; i < n; ++i) {
    FUZZ_CHECK(CompareEntries(entries[i], entries[i], natural) == 0);
    for (size_t j = 0; j < n; ++j) {
      const int ij = Sign(CompareEntries(entries[i], entries[j], natural));
      FUZZ_CHECK(ij == -Sign(CompareEntries(entries[j], entries[i], natural)));
      for (size_t k = 0; k < n && ij < 0; ++k) {
        if (CompareEntries(entries[j], entries[k], natural) < 0) {
          FUZZ_CHECK(CompareEntries(entries[i], entries[k], natural) < 0);
        }
      }
    }
  }
  StringList sorted = entries;
  SortEntries(sorted, natural);
  for (size_t i = 1; i < sorted.size(); ++i) FUZZ_CHECK(CompareEntries(sorted[i - 1], sorted[i], natural) <= 0);
}

void ReadListFile(const std::string& bytes) {
  const std::string path = ScratchDir() + "/list.txt";
  WriteBytes(path, bytes);
  const std::optional<StringList> lines = ReadTextLines(FromUtf8(path));
  FUZZ_CHECK(lines.has_value());
  StringList entries;
  for (const Text& line : *lines) {
    Text entry = NormaliseItem(TrimControls(line));
    if (!entry.empty()) entries.push_back(std::move(entry));
  }
  for (const Text& entry : entries) {
    FUZZ_CHECK(ContainsNoCase(entries, entry));
    (void)MatchesMask(entry, kHtmlMask);
  }
  CheckOrder(entries, true);
  CheckOrder(entries, false);
}

void LoadShortcut(InputReader& data) {
  static constexpr DownloadStatus kStatuses[] = {DownloadStatus::kDone, DownloadStatus::kCannotOpen,
                                                 DownloadStatus::kNotConnected, DownloadStatus::kNoSession};
  StandInDownload& download = Downloads();
  download = StandInDownload{};
  download.Status = kStatuses[data.ReadInRange<size_t>(0, std::size(kStatuses) - 1)];
  download.Body = data.ReadString(4096);
  const std::string path = ScratchDir() + "/link.url";
  WriteBytes(path, data.ReadRest());

  Converter cv;
  cv.AppDir = FromUtf8(ScratchDir());
  const bool loaded = LoadDocument(cv, FromUtf8(path));
  if (download.Calls > 0) {
    FUZZ_CHECK(!PathExists(FromUtf8(download.LastPath)));
    FUZZ_CHECK(!cv.SourceUrl.empty());
    const bool failed = download.Status == DownloadStatus::kNotConnected || download.Status == DownloadStatus::kNoSession;
    FUZZ_CHECK(!failed || (!loaded && !cv.LastError.empty()));
  }
  if (loaded) cv.ConvertDocument();
}

}  // namespace
}  // namespace quillet::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace quillet::fuzz;
  InputReader data(bytes, size);
  if (data.ReadBool()) {
    ReadListFile(data.ReadRest());
  } else {
    LoadShortcut(data);
  }
  return 0;
}
