#include "engine/converter.h"

#include <algorithm>
#include <array>
#include <deque>

#include "engine/blocks.h"
#include "engine/handlers.h"
#include "engine/line_source.h"
#include "engine/metadata.h"
#include "engine/references.h"
#include "engine/rules.h"
#include "engine/tags.h"
#include "engine/token_filters.h"
#include "engine/token_relay.h"
#include "markdown/blank_lines.h"

namespace quillet {
namespace {

// Block elements that close a paragraph left open (its end tag missing) before they act.
constexpr char16_t kParagraphClosers[] =
    u"H1|H2|H3|H4|H5|H6|P|HR|DIV|CENTER|BLOCKQUOTE|TABLE|TR|TH|TD|UL|OL|DL|LI|PRE|XMP";

struct TagAction {
  std::u16string_view name;  // upper case, as the handler tables write it
  TagHandler handler = nullptr;  // null for an inline element without a handler
  bool closesParagraph = false;
  bool inlineElement = false;  // its tags are no white space between the texts around them
};

char16_t UpperAsciiLetter(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

// Whether a name as written equals an upper-case one once its letters a-z are upper-cased
// (the element names' own case mapping).
bool EqualsUpperAscii(TextView written, TextView upper) {
  if (written.size() != upper.size()) return false;
  for (size_t i = 0; i < written.size(); ++i)
    if (UpperAsciiLetter(written[i]) != upper[i]) return false;
  return true;
}

// All handler tables merged into one open-addressing table by element name, built once,
// with the paragraph closers marked (each of them has a handler) and the start and end tags
// of the inline elements (with a handler or not). Names are looked up as written, their
// letters a-z compared upper-cased, so no upper-case copy is ever made.
// Element names are short: a multiplicative hash and a probe or two find them.
class DispatchTable {
 public:
  DispatchTable() {
    for (auto handlers : {InlineHandlers(), BlockHandlers(), ListHandlers(), TableHandlers(),
                          LinkHandlers(), HeadHandlers()})
      for (const HandlerEntry& entry : handlers) Insert(entry);
    for (const std::u16string_view name : InlineElements()) {
      MarkInline(name);
      MarkInline(endNames_.emplace_back(u"/" + Text(name)));
    }
  }

  const TagAction* Find(TextView writtenName) const {
    if (writtenName.size() > longest_) return nullptr;
    for (size_t slot = Hash(writtenName);; slot = (slot + 1) & kMask) {
      const TagAction& action = slots_[slot];
      if (action.name.empty()) return nullptr;
      if (EqualsUpperAscii(writtenName, action.name)) return &action;
    }
  }

 private:
  static constexpr size_t kSlots = 512;  // well over twice the names, so probes stay short
  static constexpr size_t kMask = kSlots - 1;

  static size_t Hash(TextView name) {
    size_t hash = name.size();
    for (char16_t c : name) hash = hash * 131 + UpperAsciiLetter(c);
    return hash & kMask;
  }

  TagAction& SlotOf(std::u16string_view name) {
    size_t slot = Hash(name);
    while (!slots_[slot].name.empty() && slots_[slot].name != name) slot = (slot + 1) & kMask;
    slots_[slot].name = name;
    longest_ = std::max(longest_, name.size());
    return slots_[slot];
  }

  void Insert(const HandlerEntry& entry) {
    TagAction& action = SlotOf(entry.name);
    action.handler = entry.handler;
    action.closesParagraph = InList(kParagraphClosers, entry.name);
  }

  void MarkInline(std::u16string_view name) { SlotOf(name).inlineElement = true; }

  std::array<TagAction, kSlots> slots_{};
  std::deque<Text> endNames_;  // "/A", "/ABBR", ...: the slots' views (a deque never moves them)
  size_t longest_ = 0;
};

const DispatchTable& Dispatch() {
  static const DispatchTable table;
  return table;
}

// Whether a tag leaves the texts on its two sides joined: the tags of inline elements,
// also written as empty elements ("<wbr/>").
bool IsInlineTag(const DispatchTable& dispatch, TextView writtenName, const TagAction* action) {
  if (action) return action->inlineElement;
  if (!writtenName.ends_with(u'/')) return false;
  const TagAction* bare = dispatch.Find(writtenName.substr(0, writtenName.size() - 1));
  return bare && bare->inlineElement;
}

// A name of plain ASCII characters other than "|" matches the closer list exactly when it is
// one of its entries, which all have handlers; any other name goes through the list's own
// comparison (a non-ASCII letter can upper-case to an ASCII one).
bool ClosesParagraph(TextView writtenName, const TagAction* action) {
  for (char16_t c : writtenName)
    if (c >= 0x80 || c == u'|') return InList(kParagraphClosers, writtenName);
  return action && action->closesParagraph;
}

// Documents from this size on are prepared on a second thread: below it the thread's start
// and hand-over would eat what the overlap gains.
constexpr size_t kLargeDocumentUnits = size_t{256} << 10;

bool IsLargeDocument(const StringList& lines) {
  size_t units = 0;
  for (const Text& line : lines) {
    units += line.size();
    if (units >= kLargeDocumentUnits) return true;
  }
  return false;
}

}  // namespace

void Converter::ConvertDocument(const RuleList* rules, SourceLinesAfter source) {
  LastError.clear();
  Reset();
  auto walk = [this](TextView token) {
    const TextView name = WrittenTagName(token);
    if (name.empty())
      HandleText(token);
    else
      HandleTag(token, name);
  };
  auto walkRelayed = [&](TokenRelay& relay) {
    while (const std::vector<TextView>* batch = relay.Next())
      for (const TextView token : *batch) walk(token);
  };
  const bool giveBack = source == SourceLinesAfter::kGivenBack;
  if (SourceStream) {
    const std::shared_ptr<LineSource> stream = std::move(SourceStream);
    TokenRelay relay(*stream, *this);
    walkRelayed(relay);
  } else if (IsLargeDocument(SourceLines)) {
    TokenRelay relay(SourceLines, *this, giveBack);
    walkRelayed(relay);
  } else {
    // The tokens go from the pipeline straight to the walk, one at a time: no token list.
    TokenPipeline pipeline(*this);
    for (const Text& line : SourceLines) pipeline.Feed(line, walk);
    pipeline.Finish(walk);
  }
  if (giveBack) StringList().swap(SourceLines);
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
  // Most documents give about a line of text per source line; reserving the room up front
  // saves moving the list as it grows (room never used is never touched).
  // Growing at least twofold keeps many joined documents linear.
  const size_t wanted = OutLines.size() + (SourceStream ? SourceStream->MostLines() : SourceLines.size());
  if (wanted > OutLines.capacity()) OutLines.reserve(std::max(wanted, 2 * OutLines.capacity()));
}

// `name` is the element name as written; handlers get it upper-cased, from their table.
void Converter::HandleTag(TextView token, TextView name) {
  static const DispatchTable& dispatch = Dispatch();
  const TagAction* action = dispatch.Find(name);
  // A tag of any other element stands where a browser would break or space the words.
  if (!IsInlineTag(dispatch, name, action)) NoteWhiteSpace();
  if (Run.ParaAligns > 0 && ClosesParagraph(name, action)) {
    FlushLine();
    PopAlign();
    --Run.ParaAligns;
  }
  if (name == u"/") {  // the line-end marker
    HandleLineEnd();
    return;
  }
  if (InXmp && !EqualsUpperAscii(name, u"/XMP")) {  // inside XMP every other tag is text
    LineBuf += token;
    return;
  }
  if (action && action->handler) action->handler(*this, token, action->name);
}

// Outside PRE and XMP a source line break is white space, Japanese text included.
void Converter::HandleLineEnd() {
  if (!InPre && !InXmp) {
    NoteWhiteSpace();
    return;
  }
  if (Markdown && LineBuf.empty()) {
    // Code keeps its empty lines, all but the line end right after the start tag.
    if (!Run.PreFresh) WriteBlockLine(u"");
    Run.PreFresh = false;
    return;
  }
  if (!IsBlank(LineBuf) || Markdown) {
    FlushLine();
  } else {
    OutLines.push_back(std::move(LineBuf));  // an empty or white-space line, as written
    LineBuf.clear();
    Run.MarksStart = Run.MarksEnd = Run.ClosedEnd = kNoMarks;
  }
}

// PRE and XMP text is taken as written. Elsewhere the white space at a token's ends (one
// character each, left by the normalizer) is noted, and its words join the line or the title.
void Converter::HandleText(TextView token) {
  if (token.empty()) return;
  if (Run.TitleDepth == 0 && (InPre || InXmp)) {
    LineBuf += token;
    Run.SkipBlank = false;
    Run.PreFresh = false;
    return;
  }
  const TextView words = TrimControlsView(token);
  if (token.front() <= u' ') NoteWhiteSpace();
  if (!words.empty()) {
    if (Run.TitleDepth > 0)
      AppendTitleText(words);
    else if (!InHead && Markdown)
      AppendMarkdownWords(words);
    else if (!InHead)
      AppendInline(words);
    Run.SkipBlank = false;
  }
  if (token.back() <= u' ') NoteWhiteSpace();
}


void Converter::FinishDocument(const RuleList* rules) {
  FlushLine();
  if (Markdown) {
    // What the document left open is closed as its end tags would close it.
    if (Run.Table) {
      Run.TableDepth = Run.Table.Depth();
      Run.Table.Finish(Run.TableDepth, *this, CellSepStr);
    }
    if (InPre || InXmp) {
      InPre = InXmp = false;
      CloseCodeFence(*this);
    }
    Run.Containers.CloseAll(*this);
  }
  DecodeEntitiesInPlace(Title, Markdown);
  if (Markdown)
    LimitMarkdownBlankLines(OutLines, Run.DocStart, BlankLnLimit);
  else
    LimitBlankLines();
  if (rules && !rules->empty()) ApplyRules(OutLines, Run.DocStart, *rules);
  AddHeaderFooter(*this);
}

}  // namespace quillet
