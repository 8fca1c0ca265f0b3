#include "job/preview.h"

#include <chrono>
#include <exception>

#include "codec/codepage.h"
#include "engine/rules.h"
#include "job/document_workers.h"
#include "job/job_error.h"
#include "job/messages.h"
#include "job/naming.h"
#include "job/output_writer.h"
#include "util/utf.h"

namespace quillet {
namespace {

// The job writes one output for the whole list when it has one entry or joins them.
bool SingleOutput(const PreviewRequest& request) { return request.count < 2 || request.settings.join; }

Text OutputName(const PreviewRequest& request, TextView title) {
  const JobNaming& n = request.settings.naming;
  if (n.Destination == kDestClipboard) return kClipboardName;
  if (SingleOutput(request)) {
    // The first entry's title names a single output unless the user typed a name.
    Text name = request.fileName;
    if (request.index == 0 && n.TitleToName && !request.fileNameEdited) name = NameFromTitle(title, n.Title);
    return SingleOutputPath(n.OutputFolder, name, n.FileExt, n.AddSerialNo);
  }
  return PerDocumentPath(request.item, title, n.Destination, n.OutputFolder, n.FileExt, n.TitleToName,
                         n.AddSerialNo, n.Title);
}

// Loads and converts the entry into cv.OutLines as a job's worker does.
bool Convert(const PreviewRequest& request, Converter& cv, const DownloadedDocument* downloaded) {
  const RuleList rules = BuildRuleList(request.settings.ruleRows);
  if (!downloaded) return LoadAndConvert(cv, DocumentTask{.item = request.item}, rules);
  if (!LoadDownloadedDocument(cv, *downloaded)) return false;
  cv.ConvertDocument(&rules, Converter::SourceLinesAfter::kGivenBack);
  return true;
}

}  // namespace

PreviewResult ConvertForPreview(const PreviewRequest& request, Converter& cv, const DownloadedDocument* downloaded) {
  const auto start = std::chrono::steady_clock::now();
  PreviewResult result;
  result.downloaded = downloaded != nullptr;
  static_cast<ConvertSettings&>(cv) = request.settings.convert;
  cv.OutLines.clear();
  cv.Title.clear();
  // In a joined output the entries before this one have written their lines already.
  cv.EarlierOutput = request.settings.join && request.index > 0;
  try {
    result.loaded = Convert(request, cv, downloaded);
    if (result.loaded) {
      result.charset = CodePageName(cv.SourceCodePage);
      result.title = cv.Title;
      result.outputName = OutputName(request, cv.Title);
      // A file holds what its code page can; the clipboard holds every character.
      result.lines = request.settings.naming.Destination == kDestClipboard
                         ? std::move(cv.OutLines)
                         : AsWritten(cv.OutLines, cv.OutputCodePage);
    } else {
      result.message = messages::kCannotLoad + Text(u"\r\n") + request.item;
      if (!cv.LastError.empty()) result.message += u"\r\n" + cv.LastError;
    }
  } catch (const JobError& error) {
    result.loaded = false;
    result.message = error.Message();
  } catch (const std::exception& error) {
    result.loaded = false;
    result.message = FromUtf8(error.what());
  }
  cv.OutLines.clear();
  cv.SourceLines.clear();
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

}  // namespace quillet
