/*
 * Checks the texts made for list numbers, and their full-width form, against tables of inputs and
 * results. Each test is independent, and its tables include the values where a result grows a
 * letter, drops digits or stays unchanged.
 */
#include "engine/lists.h"

#include <gtest/gtest.h>

#include <climits>

#include "util/utf.h"

namespace quillet {
namespace {

// Letters work as base 26 with digits 1 to 26: 702 is 26*26+26, "zz", so 703 needs a third letter.
// Numbers below 1 give "0".
TEST(LetterNumber, CountsInLettersWithoutAZeroDigit) {
  const std::pair<int, Text> cases[] = {
      {INT_MIN, u"0"}, {-1, u"0"},    {0, u"0"},       {1, u"a"},     {26, u"z"},
      {27, u"aa"},     {52, u"az"},   {53, u"ba"},     {702, u"zz"},  {703, u"aaa"},
      {18278, u"zzz"}, {18279, u"aaaa"}, {INT_MAX, u"fxshrxw"},
  };
  for (const auto& [n, letters] : cases) EXPECT_EQ(LetterNumber(n), letters) << n;
}

// Thousands are dropped: 1994 is written as 994, "cmxciv", and 1000 gives an empty text, as do
// zero and the smallest int.
TEST(RomanNumber, WritesHundredsTensAndUnitsOnly) {
  const std::pair<int, Text> cases[] = {
      {INT_MIN, u""},   {0, u""},           {1, u"i"},          {3, u"iii"},    {4, u"iv"},
      {5, u"v"},        {8, u"viii"},       {9, u"ix"},         {14, u"xiv"},   {40, u"xl"},
      {90, u"xc"},      {400, u"cd"},       {500, u"d"},        {900, u"cm"},   {999, u"cmxcix"},
      {888, u"dccclxxxviii"}, {1000, u""},  {1994, u"cmxciv"},  {3009, u"ix"},  {INT_MAX, u"dcxlvii"},
  };
  for (const auto& [n, roman] : cases) EXPECT_EQ(RomanNumber(n), roman) << n;
}

// Printable ASCII moves up by 0xFEE0, so "!" (0x21) becomes U+FF01. The space does not follow that
// offset and becomes U+3000.
TEST(ToFullWidth, WidensPrintableAsciiAndTheSpace) {
  const std::pair<Text, Text> cases[] = {
      {u"", u""},
      {u"12.", u"１２．"},
      {u"Az", u"Ａｚ"},
      {u"!~", u"！～"},              // both ends of the printable range
      {u"a b", u"ａ\u3000ｂ"},
      {u"\t\x7F\u00E9あ", u"\t\x7F\u00E9あ"},  // controls, DEL and non-ASCII stay
  };
  for (const auto& [text, wide] : cases) EXPECT_EQ(ToFullWidth(text), wide) << ToUtf8(text);
}

}  // namespace
}  // namespace quillet
