// Loading one input item: classify it, read or download its bytes, decode them with the
// default decoding, then decode again when META or the bytes name another character set.
#include "load/loader.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include "codec/codepage.h"
#include "codec/detector.h"
#include "load/download.h"
#include "load/loader_bytes.h"
#include "load/loader_lines.h"
#include "engine/tags.h"
#include "engine/url_encode.h"
#include "util/datetime.h"
#include "util/path.h"
#include "util/text_scan.h"
#include "util/utf.h"

namespace quillet {
namespace {

constexpr TextView kTempFileName = u"$$~DOWLD.tmp";

// Documents from this size on are decoded while they are converted, when the caller asks.
constexpr size_t kDecodedWhileConvertingFrom = size_t{1} << 20;

constexpr TextView kNotConnectedText = u"インターネットに接続されていません";
constexpr TextView kNoSessionText = u"接続できません";
constexpr TextView kCannotOpenText = u"指定URLを開けせん";

// Shift_JIS is the default decoding already; any other name is left to detection.
struct DeclaredCharset {
  TextView Name;
  int CodePage;
};
constexpr DeclaredCharset kDeclaredCharsets[] = {
    {u"SHIFT_JIS", 932},
    {u"EUC-JP", 20932},
    {u"ISO-2022-JP", 50220},
    {u"UTF-8", 65001},
};

enum class ItemKind { kAddress, kShortcut, kLocalFile };

// The scheme test is case-sensitive: "HTTP://..." is taken for a local path.
ItemKind ClassifyItem(TextView item) {
  if (StartsWith(item, u"http://") || StartsWith(item, u"https://")) return ItemKind::kAddress;
  if (UpperCase(Extension(item)) == u".URL") return ItemKind::kShortcut;
  return ItemKind::kLocalFile;
}

// The last-write time of the file a symbolic link points to.
Text FileTimeText(TextView path) {
  std::error_code ec;
  const std::filesystem::file_time_type written =
      std::filesystem::last_write_time(ToUtf8(path), ec);
  if (ec) return ZeroDateTime();
  const auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      std::chrono::file_clock::to_sys(written));
  return FormatDateTime(std::chrono::system_clock::to_time_t(system));
}

// The address of an Internet shortcut: the first line beginning with "URL=".
Text ShortcutUrl(const StringList& lines) {
  for (const Text& line : lines) {
    if (StartsWith(line, u"URL=")) return line.substr(4);
  }
  return {};
}

// Removes the download file on every way out of the load once it has been created.
class TempFileRemover {
 public:
  explicit TempFileRemover(std::string path) : path_(std::move(path)) {}
  ~TempFileRemover() { std::remove(path_.c_str()); }
  TempFileRemover(const TempFileRemover&) = delete;
  TempFileRemover& operator=(const TempFileRemover&) = delete;

 private:
  std::string path_;
};

Text DownloadErrorText(DownloadStatus status) {
  switch (status) {
    case DownloadStatus::kNotConnected: return Text(kNotConnectedText);
    case DownloadStatus::kNoSession: return Text(kNoSessionText);
    case DownloadStatus::kCannotOpen:
    case DownloadStatus::kStopped: return Text(kCannotOpenText);
    case DownloadStatus::kDone: break;
  }
  return {};
}

// The fields a document from `url` resolves its links with, and its time.
void SetAddressFields(Converter& cv, TextView url, TextView time) {
  cv.SourceUrl = Text(url);
  cv.SiteRoot = SiteRootOf(cv.SourceUrl);
  cv.UrlScheme = UrlSchemeOf(cv.SiteRoot);
  cv.BaseUrl = BaseUrlOf(cv.SourceUrl);
  cv.SourcePath.clear();
  cv.SourceTime = Text(time);
}

// Downloads `url` through the settings' download file and returns the body; on failure an
// empty body and the reason in `error`. A body that could not be fetched completely is
// discarded.
FileBytes Fetch(const ConvertSettings& settings, TextView url, const DownloadOptions& options, Text& error) {
  const std::string tempPath = ToUtf8(DownloadFilePath(settings));
  const DownloadStatus status = DownloadToFile(ToUtf8(url), tempPath, options);
  error = DownloadErrorText(status);
  // Without a connection or a session the file was never created.
  if (status == DownloadStatus::kNotConnected || status == DownloadStatus::kNoSession) return {};
  const TempFileRemover remover(tempPath);
  return status == DownloadStatus::kDone ? FileBytes::Read(tempPath) : FileBytes();
}

// Downloads SourceUrl and returns the body; on failure an empty body and the reason in
// LastError.
FileBytes Download(Converter& cv) {
  SetAddressFields(cv, Text(cv.SourceUrl), FormatNow());
  return Fetch(cv, cv.SourceUrl, LoaderDownloadOptions(), cv.LastError);
}

// The charset a META element on this line declares: its CHARSET attribute, or the value
// after "charset" and "=" in the CONTENT of a META with an HTTP-EQUIV attribute.
// `found` tells whether the line settles the question (the value may still be empty).
Text LineCharsetName(TextView line, bool& found) {
  Text charset = TagAttr(line, u"META", u"charset");
  found = !charset.empty();
  if (found || TagAttr(line, u"META", u"http-equiv").empty()) return charset;
  const Text content = TagAttr(line, u"META", u"content");
  const size_t at = PosNoCase(u"charset", content);
  const size_t equals = at == 0 ? Text::npos : content.find(u'=', at - 1);
  found = equals != Text::npos;
  return found ? TrimControls(TextView(content).substr(equals + 1)) : Text();
}

// The character set the document declares in a META element before "</head>"; each
// element must stand on one line. Empty when there is none or no "</head>". Since
// "</head>" holds no line break, the lines before it and the start of its own line are
// exactly the text before it.
Text DeclaredCharsetName(const StringList& lines) {
  size_t headEndLine = 0;
  size_t headEnd = 0;
  for (; headEndLine < lines.size(); ++headEndLine) {
    headEnd = PosNoCase(u"</head>", lines[headEndLine]);
    if (headEnd != 0) break;
  }
  if (headEnd == 0) return {};
  for (size_t i = 0; i <= headEndLine; ++i) {
    const TextView line =
        i < headEndLine ? TextView(lines[i]) : TextView(lines[i]).substr(0, headEnd - 1);
    bool found = false;
    Text charset = LineCharsetName(line, found);
    if (found) return charset;
  }
  return {};
}

// The code page of a declared name (ASCII letter case ignored); 0 for any other name.
int CodePageOfCharset(TextView name) {
  const Text upper = UpperAscii(name);
  for (const DeclaredCharset& charset : kDeclaredCharsets) {
    if (upper == charset.Name) return charset.CodePage;
  }
  return 0;
}

// The bytes up to the end of the first "</head>" (any letter case); empty when there is none.
// In the default decoding (Shift_JIS, no byte-order mark) these ASCII bytes, the line breaks
// and "<" can never be part of a two-byte character, so this prefix decodes to exactly the
// lines the META search reads, which stops at that "</head>": the rest of its line, all of a
// document written on one line, is not decoded for it.
std::string_view HeadLinesBytes(std::string_view bytes) {
  constexpr std::string_view kHeadEnd = "</head>";
  auto matches = [&](size_t at) {
    for (size_t i = 0; i < kHeadEnd.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(bytes[at + i])) != kHeadEnd[i]) return false;
    return true;
  };
  for (size_t at = bytes.find('<'); at != std::string_view::npos; at = bytes.find('<', at + 1)) {
    if (at + kHeadEnd.size() > bytes.size()) break;
    if (matches(at)) return bytes.substr(0, at + kHeadEnd.size());
  }
  return {};
}

// The code page the document is decoded with: the one its META declares, else the
// detector's answer, else the default. The META search reads only the head's lines, so a
// document that declares or is detected as another code page is decoded once, not twice.
int DocumentCodePage(std::string_view bytes) {
  if (StartsWithByteOrderMark(bytes)) return kDefaultCodePage;  // the mark decides
  int codePage = CodePageOfCharset(DeclaredCharsetName(DecodeLines(HeadLinesBytes(bytes), kDefaultCodePage)));
  if (codePage == 0) {
    codePage = DetectCodePage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  }
  return codePage == 0 ? kDefaultCodePage : codePage;
}

// The code page the bytes are read in: the one a byte-order mark names, else `codePage`.
int MarkedCodePage(std::string_view bytes, int codePage) {
  if (!StartsWithByteOrderMark(bytes)) return codePage;
  if (bytes.starts_with("\xFF\xFE")) return 1200;
  if (bytes.starts_with("\xFE\xFF")) return 1201;
  return 65001;
}

void ClearSource(Converter& cv) {
  cv.SourceCodePage = 0;
  cv.SourceLines.clear();
  cv.SourceStream.reset();
  cv.LastError.clear();
  cv.SourceUrl.clear();
  cv.SiteRoot.clear();
  cv.UrlScheme.clear();
  cv.BaseUrl.clear();
  cv.SourcePath.clear();
  cv.SourceTime.clear();
}

// SourceLines from the document's bytes, in the code page META or detection gives; false
// when they give no line. A `file` that holds the bytes gives its memory back as they are
// decoded, or with kWhileConverting a large one goes to SourceStream, decoded later.
bool DecodeSource(Converter& cv, std::string_view bytes, FileBytes* file = nullptr,
                  LineDecoding decoding = LineDecoding::kAtOnce) {
  // Every byte after a byte-order mark decodes to at least one character, so the first
  // eight bytes tell whether the default decoding gives any line (an empty file or a mark
  // alone gives none).
  if (DecodeLines(bytes.substr(0, 8), kDefaultCodePage).empty()) return false;
  const int codePage = DocumentCodePage(bytes);
  cv.SourceCodePage = MarkedCodePage(bytes, codePage);
  if (!file) {
    cv.SourceLines = DecodeLines(bytes, codePage);
  } else if (decoding == LineDecoding::kWhileConverting && bytes.size() >= kDecodedWhileConvertingFrom) {
    cv.SourceStream = std::make_shared<LineDecoder>(std::move(*file), codePage);
    return true;
  } else {
    cv.SourceLines = LineDecoder(std::move(*file), codePage).AllLines();
  }
  return !cv.SourceLines.empty();
}

// The text up to and including the first "</HEAD>"; empty when there is none.
Text HeadOf(std::string_view bytes, int codePage) {
  const Text text = JoinLines(DecodeLines(bytes, codePage));
  const size_t end = PosNoCase(u"</HEAD>", text);
  return end == 0 ? Text() : text.substr(0, end - 1 + 7);
}

// The name after the first "charset" and "=" of the head, up to a closing double quote
// (in the same tag); empty when no double quote closes it.
Text ProbeCharsetName(TextView head) {
  const size_t at = PosNoCase(u"charset", head);
  if (at == 0) return {};
  const Text value = TextBefore(TextAfter(head.substr(at - 1), u"="), u">");
  const size_t quote = value.find(u'"');
  return quote == Text::npos ? Text() : value.substr(0, quote);
}

// Deletes each complete comment. A "-->" without its "<!--" before it ends the usable
// head there, and an unclosed comment leaves nothing.
Text WithoutComments(Text head) {
  for (size_t open; (open = head.find(u"<!--")) != Text::npos;) {
    const size_t close = head.find(u"-->");
    if (close == Text::npos) return {};
    if (close < open) return head.substr(0, close);
    head.erase(open, close + 3 - open);
  }
  return head;
}

// The text between "<TITLE>" and "</TITLE>", as it stands.
Text TitleIn(TextView head) {
  const size_t start = PosNoCase(u"<TITLE>", head);
  const size_t end = PosNoCase(u"</TITLE>", head);
  if (start == 0 || end <= start) return {};
  return Text(head.substr(start - 1 + 7, end - start - 7));
}

}  // namespace

bool LoadDocument(Converter& cv, TextView item, LineDecoding decoding) {
  ClearSource(cv);
  FileBytes bytes;
  const ItemKind kind = ClassifyItem(item);
  if (kind == ItemKind::kAddress) {
    cv.SourceUrl = PercentEncodeUrl(item);
  } else {
    if (!PathExists(item)) return false;
    bytes = FileBytes::Read(ToUtf8(item));
    if (kind == ItemKind::kShortcut) {
      cv.SourceUrl = ShortcutUrl(DecodeLines(bytes.View(), kDefaultCodePage));
    }
  }
  if (!cv.SourceUrl.empty()) {
    bytes = Download(cv);
  } else {
    cv.SourcePath = Text(item);
    cv.SourceTime = FileTimeText(item);
  }
  return DecodeSource(cv, bytes.View(), &bytes, decoding);
}

Text ItemAddress(TextView item) {
  switch (ClassifyItem(item)) {
    case ItemKind::kAddress: return PercentEncodeUrl(item);
    case ItemKind::kShortcut:
      if (!PathExists(item)) return {};
      return ShortcutUrl(DecodeLines(FileBytes::Read(ToUtf8(item)).View(), kDefaultCodePage));
    case ItemKind::kLocalFile: break;
  }
  return {};
}

DownloadedDocument DownloadDocument(const ConvertSettings& settings, TextView address,
                                    const DownloadOptions& options) {
  DownloadedDocument document;
  document.url = Text(address);
  document.time = FormatNow();
  const FileBytes body = Fetch(settings, address, options, document.error);
  document.bytes = std::string(body.View());
  return document;
}

bool LoadDownloadedDocument(Converter& cv, const DownloadedDocument& document) {
  ClearSource(cv);
  SetAddressFields(cv, document.url, document.time);
  cv.LastError = document.error;
  return DecodeSource(cv, document.bytes);
}

bool LoadDocumentFromBytes(Converter& cv, std::string_view bytes) {
  ClearSource(cv);
  cv.SourceTime = FormatNow();
  return DecodeSource(cv, bytes);
}

Text DownloadFilePath(const ConvertSettings& settings) {
  return settings.DownloadFile.empty() ? settings.AppDir + u"/" + Text(kTempFileName) : settings.DownloadFile;
}

Text TaggedDownloadFile(const ConvertSettings& settings, TextView tag) {
  const Text file = DownloadFilePath(settings);
  const Text extension = Extension(BaseName(file));
  return file.substr(0, file.size() - extension.size()) + Text(tag) + extension;
}

Text ProcessDownloadFile(TextView appDir) {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  // A host name is letters, digits, "-" and "."; anything else stays out of the file name.
  std::string tag;
  for (const char* c = host; *c; ++c) tag += std::isalnum(static_cast<unsigned char>(*c)) || *c == '-' || *c == '.' ? *c : '_';
  tag += "-" + std::to_string(::getpid());
  const Text name = Text(kTempFileName);
  const size_t dot = name.rfind(u'.');
  return Text(appDir) + u"/" + name.substr(0, dot) + u"-" + FromUtf8(tag) + name.substr(dot);
}

// A preview: an unreadable file simply has no title.
Text ProbeTitle(TextView path) {
  FileBytes file;
  try {
    file = FileBytes::Read(ToUtf8(path));
  } catch (const std::system_error&) {
    return {};
  }
  const std::string_view bytes = file.View();
  Text head = HeadOf(bytes, kDefaultCodePage);
  const int codePage = CodePageOfCharset(ProbeCharsetName(head));
  if (codePage != 0 && codePage != kDefaultCodePage && !StartsWithByteOrderMark(bytes)) {
    head = HeadOf(bytes, codePage);
  }
  return TitleIn(WithoutComments(std::move(head)));
}

}  // namespace quillet
