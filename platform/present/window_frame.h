// What the window shows, as 32-bit ARGB pixels: the mode 13h screen through
// the DAC, the text modes' cells in readable characters, and the pointer
// arrow the host draws over the picture. Pure conversion, no SDL.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/pc/host.h"

namespace pc::present {

using Argb = uint32_t;
using Palette = std::array<Argb, 256>;

// A 6-bit DAC colour as 8-bit ARGB: each value v becomes v * 4 + v / 16.
Argb dac_to_argb(Rgb colour);
Palette current_palette();  // the machine's 256 DAC registers

// The pixels inside the rectangle (corners included) as colours, into a
// 320-wide frame of ARGB.
void convert_pixels(const uint8_t* pixels, const Palette& palette, const DirtyRect& area, std::vector<Argb>& frame);

// The smallest rectangle holding both (an empty one has x2 < x1).
DirtyRect unite(const DirtyRect& a, const DirtyRect& b);

// The bounding box of the pixels whose colour is one of the marked
// registers: what a palette change alters on the screen.
DirtyRect pixels_in_registers(const uint8_t* pixels, const std::array<bool, 256>& registers);

// Each text cell is drawn 8 pixels wide and 16 tall (every glyph row twice).
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// The colour attribute's low four bits are the character's colour, the next
// three its background, in the 16 colours of the PC's text modes.
Argb text_colour(int index);

// The 8 x 8 picture of a character, rows top first, bit 7 the leftmost.
const std::array<uint8_t, 8>& text_glyph(uint8_t code);

// The whole text screen into a frame of columns * 8 by rows * 16 pixels.
void render_text(const TextCell* cells, int columns, int rows, std::vector<Argb>& frame);

// The pointer arrow: black outline, white fill, transparent elsewhere; its
// hot spot is the top-left pixel.
constexpr int kPointerWidth = 12;
constexpr int kPointerHeight = 17;
const std::array<Argb, kPointerWidth * kPointerHeight>& pointer_image();
// The screen pixels the pointer covers with its tip at (x, y), held inside
// the screen; empty when the tip lies off the screen.
DirtyRect pointer_area(int x, int y);

}  // namespace pc::present
