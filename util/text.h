// Small text helpers shared by the engine, the job and the window.
// All texts are UTF-16. Positions are 1-based code-unit positions; 0 means "not found".
#pragma once

#include <string>
#include <string_view>

namespace quillet {

// The halves of a surrogate pair, and either half.
constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

using Text = std::u16string;
using TextView = std::u16string_view;

// The part of `text` before / after the first occurrence of `separator`.
// TextBefore gives the whole text and TextAfter an empty text when it does not occur.
Text TextBefore(TextView text, TextView separator);
Text TextAfter(TextView text, TextView separator);

// Splits `text` at the first `separator`: returns the head, leaves the tail in `text`.
// Without a separator the head is the whole text and `text` becomes empty.
Text CutField(Text& text, TextView separator);

// Case-insensitive position of `needle` in `text` (both upper-cased first); 0 when absent or empty.
size_t PosNoCase(TextView needle, TextView text);

// Position of the last (possibly overlapping) occurrence; 0 when absent or either text is empty.
size_t LastPos(TextView needle, TextView text);

// The escape form of settings texts: \s blank, \t tab, \n LF, \r CR, \" double quote.
Text DecodeEscapes(TextView text);
Text EncodeEscapes(TextView text);

// `text` without its first and last character; empty for texts shorter than three.
Text StripEnds(TextView text);

// Applies a substitution table: each row is "search<TAB>replacement", in order, each
// replacing every occurrence left to right without re-examining what it inserted.
template <class Rows>
Text ApplyPairs(TextView text, const Rows& pairs);

// A replacement rule is a regular expression when it is "/.../" and longer than one character.
bool IsRegexRule(TextView text);
// True when `pattern` is not empty and compiles.
bool IsValidRegex(TextView pattern);

// Every occurrence of `from` replaced by `to`, left to right, no overlaps; `from` must not be empty.
Text ReplaceAll(TextView text, TextView from, TextView to);

// Upper-cases a to z only (tag names, markers).
Text UpperAscii(TextView text);
// Upper-cases with the full Unicode simple case mapping of the Basic Multilingual Plane.
Text UpperCase(TextView text);
char16_t UpperCaseUnit(char16_t c);  // the same mapping for one code unit
bool EqualsNoCase(TextView a, TextView b);  // via UpperCase

// "0" to "9" only.
constexpr bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Blank: space, tab and ideographic space (U+3000).
bool IsBlankChar(char16_t c);
bool IsBlank(TextView text);           // empty or only blank characters
Text TrimBlank(TextView text);         // blanks removed from both ends
TextView TrimBlankView(TextView text); // the same, as a view of `text`
// Characters up to U+0020 (controls, line breaks, space) removed from both ends.
Text TrimControls(TextView text);
TextView TrimControlsView(TextView text);

bool StartsWith(TextView text, TextView prefix);
bool EndsWith(TextView text, TextView suffix);

// Reads a whole signed 32-bit integer: leading spaces, optional sign, decimal digits, or
// hexadecimal digits after "x", "X", "$", "0x" or "0X". Everything must be consumed.
// Returns false (and leaves `value` alone) for anything else, including overflow.
bool ParseInt(TextView text, int& value);

}  // namespace quillet

#include "util/text_pairs.inl"
