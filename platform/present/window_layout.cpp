/*
 * Works out where the picture sits in a window and converts coordinates both ways. fit_picture
 * gives the rectangle that the two mappings take, and they must agree on which window pixel shows
 * which screen pixel, so both sample at pixel centres. Rounding is done in integers.
 */
#include "platform/present/window_layout.h"

#include <algorithm>

#include "platform/pc/pc.h"

namespace pc::present {

namespace {
// Title bar and borders the desktop's window manager adds around the picture.
constexpr int kFrameAllowance = 48;

int aspect_height(bool square_pixels) { return square_pixels ? kScreenHeight : 240; }

// The zoom shows at window pixel j the screen pixel under j's centre:
// floor((j + 0.5) * extent / length), as SDL's nearest stretch samples.
int to_screen(int j, int offset, int length, int extent) {
    // Doubling keeps the half pixel whole. With 200 rows shown on 240, window rows 2 and 3 both
    // give screen row 2 (5 * 200 / 480 and 7 * 200 / 480).
    const long long twice = 2LL * (j - offset) + 1;
    if (twice < 0) return 0;
    return std::clamp(static_cast<int>(twice * extent / (2LL * length)), 0, extent - 1);
}

// The first window pixel that shows screen coordinate c (0..extent): the
// least j with (j + 0.5) * extent / length >= c.
int to_window(int c, int offset, int length, int extent) {
    const long long numerator = 2LL * c * length - extent;
    const long long denominator = 2LL * extent;
    // Rounds up for either sign, since C++ division truncates towards zero. Row 3 of 200 on 240
    // gives 1240 / 400, rounded up to 4.
    const long long j = numerator >= 0 ? (numerator + denominator - 1) / denominator : -(-numerator / denominator);
    return offset + static_cast<int>(j);
}
}  // namespace

Size picture_size(int scale, bool square_pixels) {
    return {kScreenWidth * scale, aspect_height(square_pixels) * scale};
}

int default_scale(Size desktop, bool square_pixels) {
    const int by_width = desktop.w / kScreenWidth;
    // A 1920 x 1080 desktop at 4:3 allows 6 by width but 1032 / 240 = 4 by height, so the zoom is
    // 4.
    const int by_height = (desktop.h - kFrameAllowance) / aspect_height(square_pixels);
    return std::max(1, std::min(by_width, by_height));
}

Rect fit_picture(Size area, bool square_pixels) {
    const int base_h = aspect_height(square_pixels);
    const int scale = std::min(area.w / kScreenWidth, area.h / base_h);
    Size size;
    if (scale >= 1) {
        size = picture_size(scale, square_pixels);
    } else if (static_cast<long long>(area.w) * base_h <= static_cast<long long>(area.h) * kScreenWidth) {
        // The width is the tighter limit here: an area of 300 x 600 at 4:3 gets 300 x 225.
        size = {area.w, area.w * base_h / kScreenWidth};
    } else {
        size = {area.h * kScreenWidth / base_h, area.h};
    }
    // The window mappings divide by these sizes, so neither may be zero.
    size.w = std::max(size.w, 1);
    size.h = std::max(size.h, 1);
    return {(area.w - size.w) / 2, (area.h - size.h) / 2, size.w, size.h};
}

ScreenPoint window_to_screen(const Rect& picture, int wx, int wy) {
    return {to_screen(wx, picture.x, picture.w, kScreenWidth), to_screen(wy, picture.y, picture.h, kScreenHeight)};
}

Rect screen_to_window(const Rect& picture, int x, int y, int w, int h) {
    const int x1 = to_window(x, picture.x, picture.w, kScreenWidth);
    const int y1 = to_window(y, picture.y, picture.h, kScreenHeight);
    // The far edge is where the next screen pixel starts, so adjoining rectangles meet without gap
    // or overlap.
    const int x2 = to_window(x + w, picture.x, picture.w, kScreenWidth);
    const int y2 = to_window(y + h, picture.y, picture.h, kScreenHeight);
    return {x1, y1, x2 - x1, y2 - y1};
}

bool whole_zoom(const Rect& picture, bool square_pixels) {
    const int scale = picture.w / kScreenWidth;
    if (scale < 1 || picture.w != kScreenWidth * scale) return false;
    return picture.h == aspect_height(square_pixels) * scale;
}

DirtyRect align_to_zoom(const DirtyRect& area, bool square_pixels) {
    if (area.x2 < area.x1 || area.y2 < area.y1 || square_pixels) return area;
    constexpr int kPeriod = 5;
    // Rows 7 to 11 grow to 5 to 14.
    const int y1 = area.y1 / kPeriod * kPeriod;
    const int y2 = std::min((area.y2 / kPeriod + 1) * kPeriod - 1, kScreenHeight - 1);
    return {area.x1, y1, area.x2, y2};
}

}  // namespace pc::present
