// Markdown line treatment.
#pragma once

#include "util/text.h"

namespace quillet {

// A heading, bullet item, numbered item or code fence line: such lines need no hard break.
bool IsMarkdownBlockLine(TextView line);

}  // namespace quillet
