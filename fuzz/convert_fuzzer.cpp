// Bytes to text: a document file goes through the loader (byte-order mark, META declaration,
// detection, decoding) and the converter, with settings chosen by the input, and the result
// is encoded as an output file would be.
//
// Beyond "no crash, no undefined behaviour, no leak", it checks that the same document gives
// the same lines twice and that no run of empty lines is longer than the blank-line limit
// (code between Markdown fences keeps its own empty lines).
#include <cstdint>
#include <string>

#include "codec/codepage.h"
#include "engine/converter.h"
#include "fuzz/download_stand_in.h"
#include "fuzz/fuzz_support.h"
#include "job/output_writer.h"
#include "load/loader.h"
#include "markdown/markdown.h"

namespace quillet::fuzz {
namespace {

constexpr int kOutputCodePages[] = {932, 50220, 20932, 65001, 1200};

ConvertSettings SettingsFrom(InputReader& data) {
  ConvertSettings s = data.ReadBool() ? WindowDefaultSettings() : ConvertSettings();
  s.Markdown = data.ReadBool();
  s.LineWidth = data.ReadInRange(1, 200);
  s.ForceCr = data.ReadBool();
  s.BlankLnLimit = data.ReadInRange(0, 6);
  s.NoPostHdr = data.ReadBool();
  s.ZenNumber = data.ReadBool();
  s.UseAltStr = data.ReadBool();
  s.AddImgSrc = data.ReadBool();
  s.InsertLink = data.ReadBool();
  s.OnlyExLink = data.ReadBool();
  s.AddCrLink = data.ReadBool();
  s.InsHrSct = data.ReadBool();
  s.InsHrArt = data.ReadBool();
  s.InsHrNav = data.ReadBool();
  s.OutputCodePage = kOutputCodePages[data.ReadInRange<size_t>(0, std::size(kOutputCodePages) - 1)];
  // The marks and the deletion classes: a few chosen texts when the input asks for them.
  if (data.ReadBool()) {
    for (Text* mark : {&s.H1Str, &s.H2Str, &s.B_BraStr, &s.B_KetStr, &s.I_BraStr, &s.I_KetStr, &s.U_BraStr,
                       &s.U_KetStr, &s.IndentStr, &s.UlMarkStr, &s.CellSepStr, &s.HrLineStr, &s.LinkBraStr,
                       &s.LinkKetStr, &s.AltBraStr, &s.AltKetStr, &s.InsLineStr}) {
      *mark = ShortText(data, 6);
    }
    s.InsHrClass = ShortText(data, 16);
    s.DelBlkCls = ShortText(data, 16);
    s.DelBlkId = ShortText(data, 16);
  }
  // Markdown's own marks, which random texts seldom hit: code spans, pipe tables, items.
  s.MdTable = data.ReadBool();
  if (data.ReadBool()) {
    s.H1Str = u"# ";
    s.H2Str = u"## ";
    s.B_BraStr = s.B_KetStr = u"**";
    s.I_BraStr = s.I_KetStr = u"*";
    s.C_BraStr = s.C_KetStr = u"`";
    s.UlMarkStr = u"* ";
    s.IndentStr = u"    ";
    s.HrLineStr = u"-";
    s.AltBraStr = u"![";
    s.AltKetStr = u"]";
    s.LinkBraStr = u"(";
    s.LinkKetStr = u")";
  } else if (data.ReadBool()) {
    s.C_BraStr = ShortText(data, 4);
    s.C_KetStr = ShortText(data, 4);
  }
  s.AppDir = FromUtf8(ScratchDir());
  return s;
}

struct Result {
  StringList lines;
  Text title;
  bool loaded = false;
};

Result Convert(const ConvertSettings& settings, const std::string& path) {
  Converter cv;
  static_cast<ConvertSettings&>(cv) = settings;
  Result result;
  result.loaded = LoadDocument(cv, FromUtf8(path));
  if (result.loaded) cv.ConvertDocument();
  result.lines = std::move(cv.OutLines);
  result.title = std::move(cv.Title);
  return result;
}

void CheckBlankLineLimit(const StringList& lines, int limit, bool markdown) {
  int run = 0;
  FenceTracker fences;
  for (const Text& line : lines) {
    const bool code = markdown && fences.Next(line);
    run = line.empty() && !code ? run + 1 : 0;
    FUZZ_CHECK(run <= limit);
  }
}

}  // namespace
}  // namespace quillet::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace quillet;
  using namespace quillet::fuzz;
  InputReader data(bytes, size);
  const ConvertSettings settings = SettingsFrom(data);
  const std::string path = ScratchDir() + "/document.html";
  WriteBytes(path, data.ReadRest());

  const Result first = Convert(settings, path);
  const Result second = Convert(settings, path);
  FUZZ_CHECK(first.loaded == second.loaded);
  FUZZ_CHECK(first.lines == second.lines);
  FUZZ_CHECK(first.title == second.title);
  CheckBlankLineLimit(first.lines, settings.BlankLnLimit, settings.Markdown);

  const std::string encoded = EncodeText(ClipboardText(first.lines), settings.OutputCodePage);
  FUZZ_CHECK(first.lines.empty() || !encoded.empty());
  return 0;
}
