/*
 * Colours an edit box by looking its text up in a tab-separated list, cutting one value at a time
 * off a working copy.
 */
#include "app/window/markdown_preset.h"

#include "util/text.h"

namespace quillet {

Color MarkdownFits(bool markdownOn, TextView text, TextView allowed, bool ignoreCase) {
  if (!markdownOn || text.empty()) return Color::kWindow;
  Text rest(allowed);
  while (!rest.empty()) {
    const Text value = CutField(rest, u"\t");
    if (ignoreCase ? UpperAscii(value) == UpperAscii(text) : value == text) return Color::kWindow;
  }
  return Color::kWarningBackground;
}

}  // namespace quillet
