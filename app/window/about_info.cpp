/*
 * Formats the version line in plain bytes before converting it to the program's text type, and
 * cuts menu captions to macros.
 */
#include "app/window/about_info.h"

#include <string>

#include "app/version.h"
#include "util/utf.h"

namespace quillet {

Text AboutVersionText() {
  const std::string number = std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) +
                             std::to_string(kVersionPatch);
  return u"Version " + FromUtf8(number);
}

Text MacroOfEntry(TextView caption) { return TextBefore(caption, u" "); }

}  // namespace quillet
