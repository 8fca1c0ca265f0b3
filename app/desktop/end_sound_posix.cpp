#include "app/desktop/end_sound.h"

#include "app/desktop/spawn.h"
#include "util/utf.h"

namespace quillet {

void PlayEndSound(TextView soundFile) {
  // The first audio player found plays the file, detached; a failure is not reported.
  for (const char* player : {"pw-play", "paplay", "aplay"}) {
    if (FindProgram(player).empty()) continue;
    StartDetached({player, AsFileArgument(ToUtf8(soundFile))});
    return;
  }
}

}  // namespace quillet
