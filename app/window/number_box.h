// The number boxes (line width, blank-line limit, title length): an edit box that takes
// digits and an up-down control whose range the typed number must lie in.
#pragma once

#include "app/window/controls.h"
#include "util/text.h"

namespace quillet {

// True when `text` read as an integer lies within the up-down control's range; a text that
// is not a number counts as the minimum minus one.
bool NumberInRange(TextView text, const UpDownControl& range);

// Colours the box after its text changed: window text when the number lies within the range,
// red when it does not.
void CheckNumberBox(EditControl& box, const UpDownControl& range);

// The warning shown when a red box loses the focus.
Text OutOfRangeMessage(TextView text);

// A click on the up-down control: the box's number (the control's position when the box holds
// none) moved by `delta` and kept within the range becomes the position and the box's text.
void StepNumberBox(EditControl& box, UpDownControl& range, int delta);

}  // namespace quillet
