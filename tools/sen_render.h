// The pit drawn as the scenario editor draws it: the walls and the floor in
// the wall image, every block of the visible pit in the block image, on
// black, in a palette's colours.
#pragma once

#include "formats/palette_table.h"
#include "formats/scenario.h"
#include "tools/png_image.h"

namespace tools {

// The part of the editor's screen the picture covers: the left wall's
// first pixel to the right wall's last, the top of row 1 to the floor's
// bottom.
constexpr int kPitLeft = 132, kPitTop = 28;
constexpr int kPitWidth = 132, kPitHeight = 154;

// 8-bit colours of the 256 registers as the editor sets them from the table:
// entries 0..144 (each component's low 6 bits, as the DAC takes them) and
// register 0 black; the rest black too.
std::vector<Rgb> editor_colours(const formats::PaletteTable& table);

IndexedImage render_pit(const formats::PitGrid& grid, const formats::PaletteTable& table);

}  // namespace tools
