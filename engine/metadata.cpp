// Header and footer: the user's templates with their "$" macros expanded, added around the
// lines of the current document after the replacement rules have run.
#include "engine/metadata.h"

#include <algorithm>
#include <array>

#include "util/datetime.h"
#include "util/path.h"
#include "util/string_list.h"

namespace quillet {
namespace {

struct Macro {
  TextView name;
  Text value;
};
using MacroTable = std::array<Macro, 9>;

Text RuleLine(char16_t c, int count) { return Text(static_cast<size_t>(std::max(count, 0)), c); }

Text FileNameOf(const Converter& cv) {
  return cv.SourceUrl.empty() ? BaseName(cv.SourcePath) : cv.SourceUrl;
}

// The order matters: replacement is sequential, so a value holding a later macro's name
// gets that name replaced too, while earlier macros are not looked for again.
MacroTable MacroValues(const Converter& cv, std::time_t now) {
  return {{
      {u"$TITLE", cv.Title},
      {u"$DTIME", FormatDateTime(now)},
      {u"$FNAME", FileNameOf(cv)},
      {u"$FTIME", cv.SourceTime},
      {u"$LINE1", RuleLine(u'-', cv.LineWidth)},
      {u"$LINE2", RuleLine(u'─', cv.LineWidth / 2)},
      {u"$LINE3", RuleLine(u'━', cv.LineWidth / 2)},
      {u"$DESCR", cv.Run.Description},
      {u"$KEYWD", cv.Run.Keywords},
  }};
}

Text Expand(TextView line, const MacroTable& macros) {
  Text result(line);
  for (const Macro& macro : macros) result = ReplaceAll(result, macro.name, macro.value);
  return result;
}

StringList ExpandTemplate(TextView templ, const MacroTable& macros) {
  StringList lines = SplitLines(templ);
  for (Text& line : lines) line = Expand(line, macros);
  return lines;
}

}  // namespace

void AddHeaderFooter(Converter& cv, std::time_t now) {
  if (cv.HeadText.empty() && cv.FootText.empty()) return;
  const auto macros = MacroValues(cv, now);
  const StringList header = ExpandTemplate(cv.HeadText, macros);
  const StringList footer = ExpandTemplate(cv.FootText, macros);
  const size_t at = std::min(cv.Run.DocStart, cv.OutLines.size());
  cv.OutLines.insert(cv.OutLines.begin() + static_cast<std::ptrdiff_t>(at), header.begin(),
                     header.end());
  cv.OutLines.insert(cv.OutLines.end(), footer.begin(), footer.end());
}

void AddHeaderFooter(Converter& cv) { AddHeaderFooter(cv, std::time(nullptr)); }

}  // namespace quillet
