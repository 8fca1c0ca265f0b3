// Block elements: headings, paragraphs, breaks, rules, containers, PRE and XMP; the rule
// line writer and the deletion of blocks chosen by class or id.
#include "engine/blocks.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/handlers.h"
#include "engine/lists.h"
#include "engine/tags.h"
#include "engine/token_filters.h"
#include "layout/display_width.h"
#include "markdown/markdown.h"

namespace quillet {

namespace {

constexpr TextView kCodeFence = u"```";

// The blank line a block writes before itself, left out right after a heading with NoPostHdr.
void BlankUnlessSkipped(Converter& cv) {
  if (!cv.Run.SkipBlank) cv.WriteBlankLine();
}

// A separator line drawn with InsLineStr at full width.
void SeparatorLine(Converter& cv) { InsertRuleLine(cv, cv.InsLineStr, u"", u""); }

// The mark of heading level 1..6 (the digit of "H1".."H6").
const Text& HeadingMark(const Converter& cv, TextView name) {
  static constexpr std::array kMarks{&ConvertSettings::H1Str, &ConvertSettings::H2Str,
                                     &ConvertSettings::H3Str, &ConvertSettings::H4Str,
                                     &ConvertSettings::H5Str, &ConvertSettings::H6Str};
  return cv.*kMarks[name.back() - u'1'];
}

void HandleHeading(Converter& cv, TextView, TextView name) {
  cv.FlushLine();
  // No blank line above the very first line of the output.
  if (!cv.Run.SkipBlank && cv.HasOutput()) cv.WriteBlankLine();
  cv.LineBuf = HeadingMark(cv, name);
  cv.Run.Glue = true;
  cv.Run.SkipBlank = false;
  // A Markdown heading is one line: its text starts after the mark, and what would break it
  // (BR) or start a block before its text keeps it on that line.
  cv.Run.BlockMarkEnd = cv.LineBuf.size();
  cv.Run.InHeading = cv.Markdown;
}

void HandleHeadingEnd(Converter& cv, TextView, TextView) {
  cv.Run.InHeading = false;
  cv.FlushLine();
  if (cv.Markdown) cv.WriteBlankLine();
  if (cv.NoPostHdr) cv.Run.SkipBlank = true;
}

// A paragraph inherits the enclosing alignment unless it names its own; inside a table
// it is never aligned.
void HandleParagraph(Converter& cv, TextView token, TextView name) {
  cv.FlushLine();
  BlankUnlessSkipped(cv);
  Text align;
  if (cv.Run.TableDepth == 0) {
    align = TagAttr(token, name, u"ALIGN");
    if (align.empty()) align = cv.TopAlign();
  }
  cv.PushAlign(align);
  ++cv.Run.ParaAligns;
  cv.Run.SkipBlank = false;
}

void HandleParagraphEnd(Converter& cv, TextView, TextView) {
  cv.FlushLine();
  if (cv.Run.ParaAligns > 0) {
    cv.PopAlign();
    --cv.Run.ParaAligns;
  }
}

// Two breaks in a row leave an empty line. Inside nested lists the new line starts at the
// indentation of the item's text (in Markdown mode the item's container indents it). A
// Markdown heading stays one line: a break there is a space.
void HandleBreak(Converter& cv, TextView, TextView) {
  if (cv.Run.InHeading) {
    if (!cv.LineBuf.empty() && cv.LineBuf.back() != u' ') cv.LineBuf += u' ';
    return;
  }
  if (cv.LineBuf.empty()) {
    cv.WriteBlankLine();
  } else {
    cv.FlushLine();
  }
  int depth = IndentDepth(cv.Run);
  if (depth >= 2 && !cv.Markdown) AppendIndent(cv, depth - 1);
}

void HandleRule(Converter& cv, TextView token, TextView name) {
  cv.FlushLine();
  InsertRuleLine(cv, cv.HrLineStr, TagAttr(token, name, u"WIDTH"), TagAttr(token, name, u"ALIGN"));
}

// The whole CLASS value must equal one entry of InsHrClass, without regard to case.
bool HasSeparatorClass(const Converter& cv, TextView token, TextView name) {
  if (cv.InsHrClass.empty()) return false;
  Text cls = TagAttr(token, name, u"CLASS");
  if (cls.empty()) return false;
  return PosNoCase(u";" + cls + u";", u";" + cv.InsHrClass + u";") != 0;
}

// A DIV always pushes its ALIGN, empty or not: it does not inherit an enclosing CENTER.
void HandleDiv(Converter& cv, TextView token, TextView name) {
  cv.FlushLine();
  if (HasSeparatorClass(cv, token, name)) SeparatorLine(cv);
  cv.PushAlign(TagAttr(token, name, u"ALIGN"));
}

void HandleAlignEnd(Converter& cv, TextView, TextView) {
  cv.FlushLine();
  cv.PopAlign();
}

void HandleCenter(Converter& cv, TextView, TextView) {
  cv.FlushLine();
  cv.PushAlign(u"center");
}

void HandleSection(Converter& cv, TextView, TextView name) {
  cv.FlushLine();
  bool separator = (name == u"SECTION" && cv.InsHrSct) || (name == u"ARTICLE" && cv.InsHrArt) ||
                   (name == u"NAV" && cv.InsHrNav);
  if (separator) SeparatorLine(cv);
}

void HandleFlushOnly(Converter& cv, TextView, TextView) { cv.FlushLine(); }

// Quotations are marked only in Markdown mode: the lines inside one start with ">".
void HandleQuote(Converter& cv, TextView, TextView) {
  cv.FlushLine();
  if (cv.Markdown && cv.QuoteDepth == 0) cv.WriteBlankLine();
  ++cv.QuoteDepth;
  if (cv.Markdown) cv.Run.Containers.OpenQuote();
}

void HandleQuoteEnd(Converter& cv, TextView, TextView) {
  cv.FlushLine();
  if (cv.Markdown) {
    cv.Run.Containers.CloseQuote(cv);
    cv.WriteBlankLine();
  }
  cv.QuoteDepth = std::max(0, cv.QuoteDepth - 1);
}

bool InCode(const Converter& cv) { return cv.InPre || cv.InXmp; }

// In Markdown mode PRE and XMP content is fenced. Only the element that opens the region
// writes the opening fence and only the end that closes it writes the closing one, so a
// nested or stray end cannot leave an unmatched fence that turns the rest into code.
void HandlePre(Converter& cv, TextView, TextView) {
  cv.FlushLine();
  if (cv.Markdown && !InCode(cv)) OpenCodeFence(cv);
  cv.InPre = true;
}

void HandlePreEnd(Converter& cv, TextView, TextView) {
  cv.FlushLine();
  const bool closes = cv.InPre && !cv.InXmp;
  cv.InPre = false;
  if (cv.Markdown && closes) CloseCodeFence(cv);
}

void HandleXmp(Converter& cv, TextView, TextView) {
  cv.FlushLine();
  if (cv.Markdown && !InCode(cv)) OpenCodeFence(cv);
  cv.InXmp = true;
}

// The line still belongs to the XMP (its references stay undecoded) until it is flushed.
void HandleXmpEnd(Converter& cv, TextView, TextView) {
  cv.FlushLine();
  const bool closes = cv.InXmp && !cv.InPre;
  cv.InXmp = false;
  if (cv.Markdown && closes) CloseCodeFence(cv);
}

constexpr std::array kBlockHandlers{
    HandlerEntry{u"H1", HandleHeading},        HandlerEntry{u"H2", HandleHeading},
    HandlerEntry{u"H3", HandleHeading},        HandlerEntry{u"H4", HandleHeading},
    HandlerEntry{u"H5", HandleHeading},        HandlerEntry{u"H6", HandleHeading},
    HandlerEntry{u"/H1", HandleHeadingEnd},    HandlerEntry{u"/H2", HandleHeadingEnd},
    HandlerEntry{u"/H3", HandleHeadingEnd},    HandlerEntry{u"/H4", HandleHeadingEnd},
    HandlerEntry{u"/H5", HandleHeadingEnd},    HandlerEntry{u"/H6", HandleHeadingEnd},
    HandlerEntry{u"P", HandleParagraph},       HandlerEntry{u"/P", HandleParagraphEnd},
    HandlerEntry{u"BR", HandleBreak},          HandlerEntry{u"BR/", HandleBreak},
    HandlerEntry{u"BR /", HandleBreak},        HandlerEntry{u"HR", HandleRule},
    HandlerEntry{u"DIV", HandleDiv},           HandlerEntry{u"/DIV", HandleAlignEnd},
    HandlerEntry{u"CENTER", HandleCenter},     HandlerEntry{u"/CENTER", HandleAlignEnd},
    HandlerEntry{u"SECTION", HandleSection},   HandlerEntry{u"/SECTION", HandleFlushOnly},
    HandlerEntry{u"ARTICLE", HandleSection},   HandlerEntry{u"/ARTICLE", HandleFlushOnly},
    HandlerEntry{u"NAV", HandleSection},       HandlerEntry{u"/NAV", HandleFlushOnly},
    HandlerEntry{u"BLOCKQUOTE", HandleQuote},  HandlerEntry{u"/BLOCKQUOTE", HandleQuoteEnd},
    HandlerEntry{u"PRE", HandlePre},           HandlerEntry{u"/PRE", HandlePreEnd},
    HandlerEntry{u"XMP", HandleXmp},           HandlerEntry{u"/XMP", HandleXmpEnd},
};

// The percentage of a WIDTH such as "50%": 100 when the number does not read as a 32-bit
// integer (also "%" alone) or exceeds 100. A negative percentage counts as 0, which the
// at-least-one rule then turns into a single copy of the rule string.
int RulePercentage(TextView width) {
  int percent = 100;
  if (!ParseInt(width.substr(0, width.size() - 1), percent)) return 100;
  return std::clamp(percent, 0, 100);
}

// Spaces that place a line of `width` columns by `align` within LineWidth.
size_t RuleIndent(const Converter& cv, int width, TextView align) {
  if (width <= 0 || width >= cv.LineWidth) return 0;
  if (EqualsNoCase(align, u"center")) return static_cast<size_t>((cv.LineWidth - width) / 2);
  if (EqualsNoCase(align, u"right")) return static_cast<size_t>(cv.LineWidth - width);
  return 0;
}

Text Repeated(TextView unit, int64_t count) {
  Text out;
  out.reserve(unit.size() * static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) out += unit;
  return out;
}

}  // namespace

std::span<const HandlerEntry> BlockHandlers() { return kBlockHandlers; }

// In Markdown mode a rule is not placed (spaces in front would make code of it), stands
// after a blank line (right under a text line it would make that line a heading) and is
// left out of a pipe table's cell.
void InsertRuleLine(Converter& cv, TextView rule, TextView width, TextView align) {
  if (rule.empty()) rule = cv.HrLineStr;
  if (rule.empty()) return;
  if (cv.Markdown) {
    if (cv.InPipeCell()) return;
    const int unit = std::max(1, DisplayWidth(rule));
    if (cv.OutLines.size() > cv.Run.DocStart && !cv.OutLines.back().empty()) cv.WriteBlankLine();
    cv.WriteBlockLine(Repeated(rule, std::max(1, cv.LineWidth / unit)));
    return;
  }
  int unit = std::max(1, DisplayWidth(rule));
  int64_t fullCount = std::max(1, cv.LineWidth / unit);
  bool percent = EndsWith(width, u"%");
  int64_t count = fullCount;
  if (percent) count = std::max<int64_t>(1, fullCount * RulePercentage(width) / 100);
  Text line = Repeated(rule, count);
  if (percent) {
    TextView placement = align.empty() ? TextView(u"center") : align;
    line.insert(0, RuleIndent(cv, DisplayWidth(line), placement), u' ');
  }
  cv.OutLines.push_back(std::move(line));
}

void DeleteBlocks(std::vector<TextView>& tokens, TextView attr, TextView value) {
  BlockDeleter deleter(attr, value);
  std::vector<TextView> kept;
  for (const TextView token : tokens) {
    const bool started = !deleter.Deleting();
    if (!deleter.Drops(token))
      kept.push_back(token);
    else if (started)
      kept.emplace_back(kWhiteSpaceToken);
  }
  tokens = std::move(kept);
}

void OpenCodeFence(Converter& cv) {
  cv.Run.PreFresh = true;
  if (cv.InPipeCell()) return;
  cv.WriteBlankLine();
  cv.Run.FenceLine = cv.OutLines.size();
  cv.WriteBlockLine(kCodeFence);
}

void CloseCodeFence(Converter& cv) {
  cv.Run.PreFresh = false;
  // A PRE that began inside a cell gathered for a pipe table opened no fence (the table may
  // be finished before a PRE left open at the document's end is).
  if (cv.InPipeCell() || cv.Run.FenceLine >= cv.OutLines.size()) return;
  size_t longest = 0;
  for (size_t i = cv.Run.FenceLine + 1; i < cv.OutLines.size(); ++i)
    longest = std::max(longest, LongestBacktickRun(cv.OutLines[i]));
  Text fence(kCodeFence);
  if (longest >= fence.size()) {
    fence.assign(longest + 1, u'`');
    Text& opening = cv.OutLines[cv.Run.FenceLine];
    opening.replace(opening.size() - kCodeFence.size(), kCodeFence.size(), fence);
  }
  cv.WriteBlockLine(fence);
  cv.WriteBlankLine();
  cv.Run.FenceLine = kNoFence;
}

}  // namespace quillet
