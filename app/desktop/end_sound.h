// The sound played at the end of a job. Implemented per system: end_sound_posix.cpp.
#pragma once

#include "util/text.h"

namespace quillet {

// Plays the sound file without waiting for it; a failure is not reported.
void PlayEndSound(TextView soundFile);

}  // namespace quillet
