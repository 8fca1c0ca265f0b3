// The dispatch tables of the element handlers. Each handler file publishes the tags it
// handles; the core looks names up in all of them (names never overlap between tables).
#pragma once

#include <span>
#include <string_view>

#include "engine/converter.h"

namespace quillet {

using TagHandler = void (*)(Converter& cv, TextView token, TextView name);

struct HandlerEntry {
  std::u16string_view name;
  TagHandler handler;
};

std::span<const HandlerEntry> InlineHandlers();  // B STRONG I EM U S DEL and their ends
std::span<const HandlerEntry> BlockHandlers();   // P BR PRE XMP BLOCKQUOTE CENTER DIV SECTION ... H1-H6 HR
std::span<const HandlerEntry> ListHandlers();    // UL OL LI DL DT DD and ends
std::span<const HandlerEntry> TableHandlers();   // TABLE CAPTION TR TD TH and ends
std::span<const HandlerEntry> LinkHandlers();    // A /A IMG
std::span<const HandlerEntry> HeadHandlers();    // HEAD /HEAD BODY TITLE /TITLE BASE META

// The elements that sit inside a line of text, with a handler or not: their start and end
// tags are no white space between the texts on their two sides.
std::span<const std::u16string_view> InlineElements();

}  // namespace quillet
