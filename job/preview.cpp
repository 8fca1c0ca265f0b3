/*
 * Runs one list entry through rule building, loading and conversion on the caller's Converter,
 * then gathers what it holds into a PreviewResult. The title comes out of the conversion, so the
 * output name is worked out only afterwards. Failed loads and standard exceptions both end as the
 * result's message.
 */
#include "job/preview.h"

#include <chrono>
#include <exception>

#include "codec/codepage.h"
#include "engine/rules.h"
#include "job/load_and_convert.h"
#include "job/messages.h"
#include "job/naming.h"
#include "job/output_writer.h"
#include "job/rule_rows.h"
#include "util/utf.h"

namespace quillet {
namespace {

Text OutputName(const PreviewRequest& request, TextView title) {
  const JobNaming& n = request.settings.naming;
  if (n.Destination == kDestClipboard) return kClipboardName;
  if (WritesOneOutput(request.count, request.settings.join)) {
    // The first entry's title names a single output unless the user typed a name.
    Text name = request.fileName;
    // With three joined entries, TitleToName on and an unedited name, index 0 takes its title's
    // name while 1 and 2 keep `fileName`.
    if (request.index == 0 && n.TitleToName && !request.fileNameEdited) name = NameFromTitle(title, n.Title);
    return SingleOutputPath(n.OutputFolder, name, n.FileExt, n.AddSerialNo);
  }
  return PerDocumentPath(request.item, title, n.Destination, n.OutputFolder, n.FileExt, n.TitleToName,
                         n.AddSerialNo, n.Title);
}

}  // namespace

PreviewResult ConvertForPreview(const PreviewRequest& request, Converter& cv,
                                std::shared_ptr<const DownloadedDocument> downloaded) {
  const auto start = std::chrono::steady_clock::now();
  PreviewResult result;
  // Tested before the load call below moves the pointer away.
  result.downloaded = downloaded != nullptr;
  // Assigns only the settings part; a converter used before still holds old lines and title, hence
  // the clearing.
  static_cast<ConvertSettings&>(cv) = request.settings.convert;
  cv.OutLines.clear();
  cv.Title.clear();
  // In a joined output the entries before this one have written their lines already.
  cv.EarlierOutput = request.settings.join && request.index > 0;
  try {
    const RuleList rules = BuildRuleList(request.settings.ruleRows);
    result.loaded = LoadAndConvert(cv, {.item = request.item, .downloaded = std::move(downloaded)}, rules);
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
  } catch (const std::exception& error) {
    // Naming or encoding may throw after a successful load, when `loaded` is already true.
    result.loaded = false;
    result.message = FromUtf8(error.what());
  }
  // Reached after an exception too, so a reused converter keeps no document lines between
  // previews.
  cv.OutLines.clear();
  cv.SourceLines.clear();
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

}  // namespace quillet
