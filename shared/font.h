// The game's bitmap font: the glyph table and drawing text with it.
#pragma once

#include <cstdint>
#include <string_view>

#include "formats/glyph_table.h"

namespace shared {

// The table the programs draw with (see glyph_table.h for its layout).
extern formats::GlyphTable glyph_table;
inline int16_t& glyph_cell(int code, int column, int row) { return glyph_table[code + 128 * column + 768 * row]; }

// Clears the table, then loads the font file into it (a missing or short
// file ends the program with the platform's report).
void load_font(std::string_view file_name);

// i l ' ! 1: 2; . ( ): 3; j r: 5; everything else 6 (codes above 127 too).
int char_advance(unsigned char ch);

// Draws the text with its reference point at (x, y): only lit glyph pixels
// are set. g j p q y drop 2 pixels. Where the program's settings say so, "~"
// is a line break: back to x, 10 pixels down. Returns the caller's new y (y + 10 per break).
int draw_text(int x, int y, std::string_view text, int colour);

// Forward (direction 1) adds the character's advance to x, back (0)
// subtracts it, any other direction leaves x. Returns the new x.
int step_text_position(unsigned char ch, int16_t& x, int direction);

}  // namespace shared
