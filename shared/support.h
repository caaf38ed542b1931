// The start-up check that the game's support files exist with their sizes,
// and Kolvane's video-mode record "Tolmere.dat".
#pragma once

#include <cstdint>

namespace shared {

enum SupportCheck : int16_t { kSupportOk = 0, kSupportMissing = 1, kSupportWrongSize = 2 };

// Walks the support-file table of the program's settings in order, stops at
// the first failure and prints its message in the text mode. Gives the
// check result.
int16_t support_file_check();

// Record 1 (84 bytes) of "Tolmere.dat": the warning text and the video mode;
// bytes past 84 of an existing file stay.
void write_video_mode_record();

}  // namespace shared
