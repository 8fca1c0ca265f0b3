// Loading one input item (local file, Internet shortcut, or http/https address) into the
// converter's SourceLines, with its character set found from META or the bytes.
#pragma once

#include <string>
#include <string_view>

#include "engine/converter.h"
#include "load/download.h"

namespace quillet {

// When the lines are decoded: all before LoadDocument returns, into SourceLines; or, for a
// document of a megabyte and more, block by block while ConvertDocument converts them, from
// SourceStream (the bytes' and the lines' memory then goes back as the conversion moves on).
enum class LineDecoding { kAtOnce, kWhileConverting };

// True when SourceLines holds at least one line (or SourceStream will give one). A missing
// file gives false with an empty LastError; a failed download gives false with the reason in
// LastError. File-system errors (a file that exists but cannot be read, a temporary file
// that cannot be created) throw std::system_error for the job to report.
bool LoadDocument(Converter& cv, TextView item, LineDecoding decoding = LineDecoding::kAtOnce);

// Loads a document whose bytes were read elsewhere (standard input): its character set is
// found as for a file, it has no source path and no address (so no local link is rewritten
// and $FNAME is empty), and its time is the time of loading. True when it gives a line.
bool LoadDocumentFromBytes(Converter& cv, std::string_view bytes);

// An address's document as it was downloaded, for a caller that converts it more than once
// without fetching it again (the window's preview).
struct DownloadedDocument {
  Text url;           // the address, percent-encoded as it was fetched
  std::string bytes;  // the body; empty when it could not be fetched
  Text time;          // when it was fetched
  Text error;         // why it could not be fetched, as LoadDocument reports it
};

// The address LoadDocument downloads an item from: the item itself when it is an http or
// https address, the URL= line of an Internet shortcut; empty for any other item (and for a
// shortcut that is missing).
Text ItemAddress(TextView item);

// Downloads `address` (an ItemAddress) as LoadDocument does, through the download file of
// `settings`, which is removed afterwards. Throws what LoadDocument throws.
DownloadedDocument DownloadDocument(const ConvertSettings& settings, TextView address,
                                    const DownloadOptions& options);

// Loads a downloaded document as LoadDocument loads its address: links resolve against the
// address, its time is the time it was fetched. False, with the reason in LastError, when it
// gives no line.
bool LoadDownloadedDocument(Converter& cv, const DownloadedDocument& document);

// The temporary file a download with these settings goes through: DownloadFile, or when that
// is empty "$$~DOWLD.tmp" in AppDir.
Text DownloadFilePath(const ConvertSettings& settings);
// The download file of `settings` with `tag` before its extension ("$$~DOWLD-2.tmp" for
// "-2"): one for each thread that downloads beside others.
Text TaggedDownloadFile(const ConvertSettings& settings, TextView tag);
// A download file in `appDir` that no other process uses, on this machine or another that
// shares the folder: "$$~DOWLD-<host>-<process id>.tmp".
Text ProcessDownloadFile(TextView appDir);

// The title of a local HTML file for the output-name preview, or an empty text.
Text ProbeTitle(TextView path);

}  // namespace quillet
