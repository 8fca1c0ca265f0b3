#include "engine/converter.h"

#include <unordered_map>

#include "engine/blocks.h"
#include "engine/handlers.h"
#include "engine/markdown.h"
#include "engine/metadata.h"
#include "engine/references.h"
#include "engine/rules.h"
#include "engine/tags.h"
#include "engine/tokenizer.h"

namespace quillet {
namespace {

// Block elements that close a paragraph left open (its end tag missing) before they act.
constexpr char16_t kParagraphClosers[] =
    u"H1|H2|H3|H4|H5|H6|P|HR|DIV|CENTER|BLOCKQUOTE|TABLE|TR|TH|TD|UL|OL|DL|LI|PRE|XMP";

// All handler tables merged into one lookup by element name, built once.
const std::unordered_map<std::u16string_view, TagHandler>& Dispatch() {
  static const auto table = [] {
    std::unordered_map<std::u16string_view, TagHandler> map;
    for (auto handlers : {InlineHandlers(), BlockHandlers(), ListHandlers(), TableHandlers(),
                          LinkHandlers(), HeadHandlers()})
      for (const HandlerEntry& entry : handlers) map.emplace(entry.name, entry.handler);
    return map;
  }();
  return table;
}

void DeleteConfiguredBlocks(StringList& tokens, const ConvertSettings& settings) {
  for (const Text& value : SplitSemicolonList(settings.DelBlkCls)) DeleteBlocks(tokens, u"class", value);
  for (const Text& value : SplitSemicolonList(settings.DelBlkId)) DeleteBlocks(tokens, u"id", value);
}

}  // namespace

void Converter::ConvertDocument(const RuleList* rules) {
  LastError.clear();
  StringList tokens = CutTokens(SourceLines);
  RemoveHiddenContent(tokens);
  JoinSplitTags(tokens);
  NormalizeWhiteSpace(tokens);
  DeleteConfiguredBlocks(tokens, *this);
  Reset();
  Walk(tokens);
  FinishDocument(rules);
}

void Converter::Reset() {
  AlignStack.clear();
  InHead = InPre = InXmp = false;
  QuoteDepth = 0;
  LineBuf.clear();
  Title.clear();
  Run = RunState{};
  Run.DocStart = OutLines.size();
}

void Converter::Walk(const StringList& tokens) {
  for (const Text& token : tokens) {
    Text name = TagName(token);
    if (name.empty())
      HandleText(token);
    else
      HandleTag(token, name);
  }
}

void Converter::HandleTag(const Text& token, const Text& name) {
  if (Run.ParaAligns > 0 && InList(kParagraphClosers, name)) {
    FlushLine();
    PopAlign();
    --Run.ParaAligns;
  }
  if (name == u"/") {  // the line-end marker
    HandleLineEnd();
    return;
  }
  if (InXmp && name != u"/XMP") {  // inside XMP every other tag is text
    LineBuf += token;
    return;
  }
  auto found = Dispatch().find(name);
  if (found != Dispatch().end()) found->second(*this, token, name);
}

void Converter::HandleLineEnd() {
  if (!InPre && !InXmp) return;
  if (!IsBlank(LineBuf) || Markdown) {
    FlushLine();
  } else {
    OutLines.push_back(std::move(LineBuf));  // an empty or white-space line, as written
    LineBuf.clear();
  }
}

void Converter::HandleText(const Text& token) {
  if (Run.TitleDepth > 0) {
    Title += token;
  } else if (InPre || InXmp) {
    LineBuf += token;
  } else if (!InHead) {
    // One space between the texts of two tokens, unless an opening mark came just before.
    bool needsSpace = !LineBuf.empty() && !token.empty() && LineBuf.back() != u' ' &&
                      token.front() != u' ';
    if (needsSpace && !Run.Glue) LineBuf += u' ';
    Run.Glue = false;
    LineBuf += token;
  }
  Run.SkipBlank = false;
}

void Converter::FinishDocument(const RuleList* rules) {
  FlushLine();
  Title = DecodeEntities(*this, Title);
  LimitBlankLines();
  if (rules && !rules->empty()) ApplyRules(OutLines, Run.DocStart, *rules);
  AddHeaderFooter(*this);
}

// Keeps at most BlankLnLimit empty lines in a row. In Markdown mode the second and later
// empty lines of a run become "<br>", except directly before a Markdown block line, where
// the line stays empty, or goes when the line before it is empty too.
// One pass that compacts the list in place, so the cost stays linear.
void Converter::LimitBlankLines() {
  StringList& lines = OutLines;
  const size_t count = lines.size();
  size_t kept = Run.DocStart;
  int run = 0;
  for (size_t i = Run.DocStart; i < count; ++i) {
    Text line = std::move(lines[i]);
    bool isEmpty = line.empty();
    if (!isEmpty) {
      run = 0;
      lines[kept++] = std::move(line);
      continue;
    }
    bool deleteIt = run >= BlankLnLimit;
    if (!deleteIt && Markdown && kept > 0 && run > 0 && i + 1 < count) {
      if (!IsMarkdownBlockLine(lines[i + 1]))
        line = u"<br>";
      else if (lines[kept - 1].empty())
        deleteIt = true;
    }
    if (run < INT32_MAX) ++run;
    if (!deleteIt) lines[kept++] = std::move(line);
  }
  lines.resize(kept);
}

}  // namespace quillet
