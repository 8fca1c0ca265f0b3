// Header and footer templates around each document.
#pragma once

#include <ctime>

#include "engine/converter.h"

namespace quillet {

// Expands HeadText and FootText with the document's macros and puts them before the
// document's first line (at Run.DocStart) and after its last. "$DTIME" shows the time `now`.
void AddHeaderFooter(Converter& cv, std::time_t now);
// The same with the current time.
void AddHeaderFooter(Converter& cv);

}  // namespace quillet
