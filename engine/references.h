// Character references: named and numeric references turned into characters.
#pragma once

#include "util/text.h"

namespace quillet {

class Converter;

// Decodes the references of `text` to their characters, whatever the output encoding (the
// Japanese ones get their stand-ins for characters they lack when the text is written).
// In Markdown mode "&lt;" and "&gt;" stay as written.
Text DecodeEntities(TextView text, bool markdown);
// The same, over `text` itself: a decoded text is never longer than the one it comes from.
void DecodeEntitiesInPlace(Text& text, bool markdown);
Text DecodeEntities(const Converter& cv, TextView text);

}  // namespace quillet
