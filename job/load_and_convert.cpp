/*
 * Loads a task from its earlier download if it has one, else from its item or standard input's
 * bytes, and converts it only when loading succeeded.
 */
#include "job/load_and_convert.h"

#include "engine/converter.h"
#include "job/job_driver.h"
#include "load/loader.h"

namespace quillet {

bool LoadAndConvert(Converter& cv, const DocumentTask& task, const RuleList& rules) {
  bool loaded;
  // Null bytes for standard input leave `loaded` false.
  if (task.downloaded)
    loaded = LoadDownloadedDocument(cv, *task.downloaded);
  else if (task.item != kStandardInputItem)
    loaded = LoadDocument(cv, task.item, LineDecoding::kWhileConverting);
  else
    loaded = task.bytes && LoadDocumentFromBytes(cv, *task.bytes);
  if (loaded) cv.ConvertDocument(&rules, Converter::SourceLinesAfter::kGivenBack);
  return loaded;
}

}  // namespace quillet
