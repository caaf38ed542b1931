// Pictures of the machine for tests and people: the screen dump and the PNG
// shot of the host interface. Neither shows the mouse pointer.
#pragma once

#include <string>

namespace pc::runner {

// How a picture reaches its path. A regular file, or a new name, is
// replaced whole: a temporary file beside it, renamed over it (a replaced
// file keeps its permissions). A device, a FIFO or a name of one of this
// run's descriptors (/dev/stdout) is written as it is, never replaced,
// truncated or chmod-ed. A folder takes none.
enum class PictureTarget { Replaced, AsItIs, Folder };
PictureTarget picture_target(const std::string& path);

// 64 768 bytes: the screen (all 0 outside mode 13h), then registers 0..255
// as red, green, blue (0..63). Returns false when the file cannot be written.
bool write_screen_dump(const std::string& path);
// 320 x 200, one pixel per screen pixel, an 8-bit paletted PNG whose colours
// are the palette registers scaled from 6 to 8 bits.
bool write_png_shot(const std::string& path);

}  // namespace pc::runner
