// What a window host is showing, for tests and the idle benchmark. Other
// hosts give nothing.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pc/host.h"

namespace pc::sdl {

struct WindowInfo {
    uint64_t frames_presented = 0;
    // Where the 320 x 200 picture lies, in window coordinates.
    int picture_x = 0, picture_y = 0, picture_w = 0, picture_h = 0;
    bool fullscreen = false;
    bool mouse_captured = false;
};

std::optional<WindowInfo> window_info(const Host& host);

// The colour (0xRRGGBB) the last presented frame shows at a window point.
std::optional<uint32_t> window_pixel(Host& host, int wx, int wy);

}  // namespace pc::sdl
