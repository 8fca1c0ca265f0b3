// Loading one list entry and converting it, as the job's workers, the job's own thread and the
// window's preview all do.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "util/text.h"

namespace quillet {

class Converter;
class RuleList;
struct DownloadedDocument;

// One list entry to load and convert: for a worker, the job's own thread or the preview.
struct DocumentTask {
  Text item;
  // For the item "-": the bytes the job read from standard input (null when there were none
  // to read). Any other item is loaded by the worker.
  std::shared_ptr<const std::string> bytes = nullptr;
  // The item's address as it was downloaded earlier, loaded instead of fetching it again
  // (the window's preview keeps its downloads); null: the item is loaded as usual.
  std::shared_ptr<const DownloadedDocument> downloaded = nullptr;
  // For a joined output: lines of earlier documents come before this one's (a guess when the
  // job has none yet; ConvertedDocument tells whether the result depended on it).
  bool earlierOutput = false;
  // When each document is written to a file of its own: the folder of that file, where the
  // worker writes the output ahead, to be named by the job.
  std::optional<Text> outputFolder = std::nullopt;
};

// Loads the task's document into `cv` and converts it as a job does (the source lines given
// back while they are converted, a large file decoded while it is converted), leaving the
// lines in cv.OutLines after any lines already there. False when the item gives no document.
// Throws what loading or converting throws.
bool LoadAndConvert(Converter& cv, const DocumentTask& task, const RuleList& rules);

}  // namespace quillet
