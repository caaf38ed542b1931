// The game font's glyph table. Pure data, no platform: the companion tool
// shares it.
#pragma once

#include <array>
#include <cstdint>

namespace formats {

// 128 codes x 6 columns x 8 rows of signed 16-bit cells; cell (code, column,
// row) is number code + 128 * column + 768 * row. Only a cell holding exactly
// 1 is lit; column 0 and row 0 are never drawn.
constexpr int kGlyphCells = 128 * 6 * 8;
using GlyphTable = std::array<int16_t, kGlyphCells>;

}  // namespace formats
