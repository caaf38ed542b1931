// Where the 320 x 200 picture goes in a window: the size for a zoom, the
// default zoom for a desktop, the centred letterbox, and the mapping of
// window coordinates back to screen pixels. Pure arithmetic, no SDL.
#pragma once

#include "platform/pc/host.h"

namespace pc::present {

struct Size {
    int w = 0, h = 0;
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

struct ScreenPoint {
    int x = 0, y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// The picture at an integer zoom: 320 x 240 per step with the 4:3 aspect
// (a pixel 1.2 times as tall as wide), 320 x 200 with square pixels.
Size picture_size(int scale, bool square_pixels);

// The largest zoom whose picture, with room for the window's frame, fits
// the desktop's usable area; never less than 1.
int default_scale(Size desktop, bool square_pixels);

// The picture centred in the drawable area at the largest integer zoom that
// fits; an area smaller than one zoom step gets the largest picture of the
// right shape instead.
Rect fit_picture(Size area, bool square_pixels);

// The screen pixel under a window point, held to the screen's edges when
// the point lies in the letterbox.
ScreenPoint window_to_screen(const Rect& picture, int wx, int wy);

// The window rectangle that shows screen pixels x..x+w-1, y..y+h-1.
Rect screen_to_window(const Rect& picture, int x, int y, int w, int h);

// True when the picture is the screen at a whole zoom step, so a part of
// it can be drawn again on its own and land exactly where a full drawing
// would put it.
bool whole_zoom(const Rect& picture, bool square_pixels);

// A screen area grown to the zoom's period: with the 4:3 aspect five
// screen rows make exactly six window rows per step, so the area starts
// and ends on a multiple of five rows.
DirtyRect align_to_zoom(const DirtyRect& area, bool square_pixels);

}  // namespace pc::present
