// The text art of the platform's own 8 x 8 characters (chars.txt), embedded
// by the build.
#pragma once

namespace pc {
extern const char* const kCharsArt;
}
