// Character references: named and numeric references turned into characters.
#pragma once

#include "util/text.h"

namespace quillet {

class Converter;

// Decodes the references of `text`. In Markdown mode "&lt;" and "&gt;" stay as written;
// for output code pages other than 1200, 1201, 65000 and 65001 a few typographic
// characters become plain ones.
Text DecodeEntities(TextView text, bool markdown, int outputCodePage);
// The same, over `text` itself: a decoded text is never longer than the one it comes from.
void DecodeEntitiesInPlace(Text& text, bool markdown, int outputCodePage);
Text DecodeEntities(const Converter& cv, TextView text);

}  // namespace quillet
