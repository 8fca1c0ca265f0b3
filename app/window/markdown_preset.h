// The Markdown preset of the conversion settings: the values one tick of "Markdown 記法を有効に
// する" puts into the controls, and the values each edit box may hold for Markdown output.
#pragma once

#include <span>

#include "app/window/controls.h"
#include "util/text.h"

namespace quillet {

// The colour of an edit box holding `text`: the window colour when Markdown is off, the text
// is empty or it is one of `allowed` (values separated by tabs; letters A to Z compared
// without case when `ignoreCase`), else the warning background.
Color MarkdownFits(bool markdownOn, TextView text, TextView allowed, bool ignoreCase);

}  // namespace quillet
