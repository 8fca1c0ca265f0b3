#include "job/naming.h"

#include <array>
#include <filesystem>
#include <string>
#include <system_error>

#include "load/loader.h"
#include "job/messages.h"
#include "util/path.h"
#include "util/utf.h"

namespace quillet {
namespace {

// The characters some file system cannot hold in a name, with their full-width look-alikes.
// The dot is among them, so a title-made name never carries an extension of its own.
constexpr std::array<TextView, 10> kTitleLookAlikes = {
    u".\t．", u"\\\t￥", u"/\t／", u":\t：", u"*\t＊",
    u"?\t？", u"\"\t”",  u"<\t＜", u">\t＞", u"|\t｜",
};
constexpr std::array<TextView, 10> kTitleRemovals = {
    u".\t", u"\\\t", u"/\t", u":\t", u"*\t", u"?\t", u"\"\t", u"<\t", u">\t", u"|\t",
};

constexpr int kFallbackTitleLimit = 8;

// The file extensions whose title the preview reads from the file itself.
constexpr std::array<TextView, 6> kHtmlExtensions = {u".htm", u".html", u".sht", u".shtm", u".shtml", u".php"};

size_t LastSeparator(TextView path) { return path.rfind(kPathSeparator); }

int TitleLimit(TextView limitText) {
  int limit = kFallbackTitleLimit;
  if (!ParseInt(limitText, limit)) return kFallbackTitleLimit;
  return limit < 0 ? 0 : limit;
}

// The first `limit` code units, one fewer when the cut would split a surrogate pair: half a
// character cannot be written into a file name.
Text CutToLimit(Text text, size_t limit) {
  if (text.size() <= limit) return text;
  if (limit > 0 && text[limit - 1] >= 0xD800 && text[limit - 1] <= 0xDBFF && text[limit] >= 0xDC00 &&
      text[limit] <= 0xDFFF) {
    --limit;
  }
  text.resize(limit);
  return text;
}

// Something that is not a folder is in the way of a new file of this name (a dangling
// symbolic link included).
bool FileTaken(TextView path) {
  const std::filesystem::path systemPath(ToUtf8(path));
  std::error_code error;
  const std::filesystem::file_status entry = std::filesystem::symlink_status(systemPath, error);
  if (!std::filesystem::exists(entry)) return false;
  return !std::filesystem::is_directory(std::filesystem::status(systemPath, error));
}

// A "file:///" address names a local file: its path, without a fragment.
Text LocalPathOf(TextView name) {
  constexpr TextView kFileScheme = u"file://";
  if (PosNoCase(u"file:///", name) != 1) return Text(name);
  return TextBefore(name.substr(kFileScheme.size()), u"#");
}

bool HasHtmlExtension(TextView path) {
  const Text extension = Extension(path);
  for (TextView html : kHtmlExtensions) {
    if (EqualsNoCase(extension, html)) return true;
  }
  return false;
}

}  // namespace

bool IsAddress(TextView item) {
  return PosNoCase(u"http://", item) == 1 || PosNoCase(u"https://", item) == 1;
}

Text FolderPart(TextView path) {
  const size_t at = LastSeparator(path);
  return at == TextView::npos ? Text() : Text(path.substr(0, at + 1));
}

Text FileNamePart(TextView path) {
  const size_t at = LastSeparator(path);
  return Text(at == TextView::npos ? path : path.substr(at + 1));
}

Text RemoveExtension(TextView path) {
  return Text(path.substr(0, path.size() - Extension(path).size()));
}

Text ReplaceExtension(TextView path, TextView extension) { return RemoveExtension(path) + Text(extension); }

Text NameFromUrl(TextView item) {
  if (!IsAddress(item)) return Text(item);
  Text name = TextBefore(TextAfter(item, u"://"), u"?");
  name = RemoveExtension(name);
  name = ReplaceAll(name, u"/", u"-");
  return ReplaceAll(name, u".", u"_");
}

Text NameFromTitle(TextView title, const TitleNameOptions& options) {
  Text name = options.TitCvExChCheck ? ApplyPairs(title, kTitleLookAlikes) : ApplyPairs(title, kTitleRemovals);
  if (options.TitCvSpcCheck) {
    name = ReplaceAll(name, u" ", u"_");
    name = ReplaceAll(name, u"　", u"_");
  }
  name = CutToLimit(TrimControls(name), static_cast<size_t>(TitleLimit(options.TitLmtEdit)));
  return name.empty() ? Text(u"untitled") : name;
}

Text UniqueName(TextView path) {
  if (!FileTaken(path)) return Text(path);
  const Text extension = Extension(path);
  const Text stem = RemoveExtension(path);
  // No upper bound: a free name always comes before the counter could run out.
  for (unsigned long long n = 1;; ++n) {
    Text candidate = stem + u"(" + FromUtf8(std::to_string(n)) + u")" + extension;
    if (!FileTaken(candidate)) return candidate;
  }
}

Text OutputFolder(int destination, TextView dstDir, TextView sourceDir) {
  Text folder(destination == kDestChosenFolder ? dstDir : sourceDir);
  if (!folder.empty() && folder.back() != kPathSeparator) folder.push_back(kPathSeparator);
  return folder;
}

Text PerDocumentFolder(TextView item, int destination, TextView outputFolder) {
  return destination == kDestSourceFolder ? FolderPart(item) : Text(outputFolder);
}

Text PerDocumentPath(TextView item, TextView title, int destination, TextView outputFolder, TextView fileExt,
                     bool titleToName, bool addSerialNo, const TitleNameOptions& titleOptions) {
  const Text base = titleToName ? NameFromTitle(title, titleOptions) : NameFromUrl(item);
  const Text folder = PerDocumentFolder(item, destination, outputFolder);
  const Text path = ReplaceExtension(folder + FileNamePart(base), u"." + Text(fileExt));
  return addSerialNo ? UniqueName(path) : path;
}

Text SingleOutputPath(TextView outputFolder, TextView fileName, TextView fileExt, bool addSerialNo) {
  const Text path = Text(outputFolder) + Text(fileName) + u"." + Text(fileExt);
  return addSerialNo ? UniqueName(path) : path;
}

NamePreview PreviewName(TextView src, bool titleToName, const TitleNameOptions& options) {
  const Text name = NameFromUrl(src);
  if (!titleToName) return {RemoveExtension(FileNamePart(name)), false};
  const Text localPath = LocalPathOf(name);
  if (HasHtmlExtension(localPath) && IsRegularFile(localPath)) {
    return {NameFromTitle(ProbeTitle(localPath), options), false};
  }
  return {Text(messages::kTitlePlaceholder), true};
}

Text RemoveDots(TextView text) { return ReplaceAll(text, u".", u""); }

}  // namespace quillet
