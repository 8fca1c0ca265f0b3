// Code pages by Windows number: byte-order marks and the choice of converter.
#include "codec/codepage.h"

#include "codec/codepage_internal.h"
#include "util/stand_ins.h"

namespace quillet {

namespace {

// The marks are shared by both directions: decoding strips them, and EncodeText writes the UTF-8
// and UTF-16LE ones.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// Drops one mark at most, so a second one directly after it stays in the bytes as content.
std::string_view WithoutMark(std::string_view bytes, std::string_view mark) {
  if (bytes.starts_with(mark)) bytes.remove_prefix(mark.size());
  return bytes;
}

// `text` with the Japanese stand-ins in place of the characters they stand for, built in
// `storage` only when it has such characters.
std::u16string_view WithStandIns(std::u16string_view text, std::u16string& storage) {
  size_t at = FindJapaneseStandIn(text, 0);
  // The result views either the caller's text or `storage`, so both must outlive it.
  if (at == std::u16string_view::npos) return text;
  storage.clear();
  storage.reserve(text.size() + 64);  // most stand-ins are one unit, "(c)" and "(R)" three
  size_t done = 0;
  for (; at != std::u16string_view::npos; at = FindJapaneseStandIn(text, done)) {
    storage.append(text.substr(done, at - done));
    storage += JapaneseStandIn(text[at]);
    done = at + 1;
  }
  storage.append(text.substr(done));
  return storage;
}

}  // namespace

std::u16string DecodeBytes(std::string_view bytes, int codePage) {
  std::u16string text;
  AppendDecoded(bytes, codePage, text);
  return text;
}

void AppendDecoded(std::string_view bytes, int codePage, std::u16string& text) {
  using namespace codepage;
  // 932 has no case of its own and shares the default with unknown numbers. Only the three Unicode
  // forms with a mark above lose it; under 1252, for instance, EF BB BF is decoded as ordinary
  // bytes.
  switch (codePage) {
    case 65001: DecodeUtf8(WithoutMark(bytes, kUtf8Mark), text); break;
    case 1200: DecodeUtf16(WithoutMark(bytes, kUtf16LeMark), false, text); break;
    case 1201: DecodeUtf16(WithoutMark(bytes, kUtf16BeMark), true, text); break;
    case 65000: DecodeUtf7(bytes, text); break;
    case 20127: DecodeAscii(bytes, text); break;
    case 1252: DecodeWithIconv(bytes, Charset::kWindows1252, text); break;
    case 20932: DecodeWithIconv(bytes, Charset::kEucJpMs, text); break;
    case 50220: DecodeIso2022Jp(bytes, text); break;
    default: DecodeWithIconv(bytes, Charset::kCp932, text); break;
  }
}

// Here the mark only selects the code page; AppendDecoded strips it. The three marks begin with
// different bytes, so the order of the tests does not matter.
std::u16string DecodeDefault(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) return DecodeBytes(bytes, 65001);
  if (bytes.starts_with(kUtf16LeMark)) return DecodeBytes(bytes, 1200);
  if (bytes.starts_with(kUtf16BeMark)) return DecodeBytes(bytes, 1201);
  return DecodeBytes(bytes, 932);
}

// Any code page that is not an output code page is written as Shift_JIS, the first entry
// of the output list.
std::string EncodeText(std::u16string_view text, int codePage) {
  using namespace codepage;
  std::string bytes;
  // Declared at function level because `text` may view it until the encoders below have run.
  std::u16string withStandIns;
  if (codePage != 65001 && codePage != 1200) text = WithStandIns(text, withStandIns);
  switch (codePage) {
    case 65001:
      // The mark is assigned first because the encoder appends; empty text therefore still yields
      // the mark.
      bytes = kUtf8Mark;
      EncodeUtf8(text, bytes);
      break;
    case 1200:
      bytes = kUtf16LeMark;
      EncodeUtf16Le(text, bytes);
      break;
    case 50220: EncodeIso2022Jp(text, bytes); break;
    case 20932: EncodeWithIconv(text, Charset::kEucJpMs, bytes); break;
    default: EncodeWithIconv(text, Charset::kCp932, bytes); break;
  }
  return bytes;
}

std::u16string CodePageName(int codePage) {
  struct Named {
    int codePage;
    std::u16string_view name;
  };
  static constexpr Named kNames[] = {
      {932, u"Shift_JIS"},   {20932, u"EUC-JP"},   {50220, u"ISO-2022-JP"},  {65001, u"UTF-8"},
      {65000, u"UTF-7"},     {1200, u"UTF-16LE"},  {1201, u"UTF-16BE"},      {1252, u"Windows-1252"},
      {20127, u"US-ASCII"},
  };
  for (const Named& named : kNames)
    if (named.codePage == codePage) return std::u16string(named.name);
  std::u16string number;
  // The digits and a possible minus sign are ASCII, so widening each char keeps its value: 437
  // gives u"437".
  for (char c : std::to_string(codePage)) number += char16_t(c);
  return number;
}

// Keep this list in step with the switch in EncodeText, where 932 is covered by the default. A
// code page that can be decoded is not necessarily listed: 1201 gives false.
bool IsOutputCodePage(int codePage) {
  switch (codePage) {
    case 932:
    case 50220:
    case 20932:
    case 65001:
    case 1200:
      return true;
    default:
      return false;
  }
}

}  // namespace quillet
