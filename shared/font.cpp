/*
 * Draws text pixel by pixel from a glyph table that load_font has to fill first; until then its
 * cells are 0 and nothing is lit. draw_text walks the string, plots each glyph and moves on by
 * char_advance. step_text_position uses the same widths, so a typing position moved by it stays in
 * line with drawn text.
 */
#include "shared/font.h"

#include <vector>

#include "formats/font_file.h"
#include "platform/pc/pc.h"
#include "shared/settings.h"

namespace shared {

formats::GlyphTable glyph_table{};

namespace {

constexpr int kLineBreakDown = 10;
constexpr int kDescenderDrop = 2;

bool is_descender(unsigned char ch) { return ch == 'g' || ch == 'j' || ch == 'p' || ch == 'q' || ch == 'y'; }

// Only a cell holding exactly 1 is lit; codes above 127 have no glyph.
void draw_glyph(int x, int y, unsigned char code, int colour) {
    // The cell index is code + 128 * column + 768 * row, so code 128 in column 1 would read code
    // 0's cell in column 2. draw_text still advances 6 for such a code.
    if (code > 127) return;
    for (int row = 1; row <= 7; ++row)
        for (int column = 1; column <= 5; ++column)
            if (glyph_cell(code, column, row) == 1) pc::set_pixel(x + column, y + row, colour);
}

}  // namespace

void load_font(std::string_view file_name) {
    glyph_table.fill(0);
    // Read as bytes and decode the little-endian cells, so the table does
    // not depend on the host's byte order.
    std::vector<std::byte> data(formats::kFontDataSize);
    pc::load_image_file(file_name, data);
    formats::glyph_table_from_bytes(data, glyph_table);
}

int char_advance(unsigned char ch) {
    switch (ch) {
        case 'i':
        case 'l':
        case '\'':
        case '!':
        case '1': return 2;
        case '.':
        case '(':
        case ')': return 3;
        case 'j':
        case 'r': return 5;
        default: return 6;
    }
}

int draw_text(int x, int y, std::string_view text, int colour) {
    int offset = 0;
    int drop = 0;
    for (char c : text) {
        auto ch = static_cast<unsigned char>(c);
        // The drop returns to 0 after each drawn character: in "gn" only the g sits 2 pixels
        // lower.
        if (is_descender(ch)) drop += kDescenderDrop;
        if (ch == '~' && settings().tilde_breaks_lines) {
            offset = 0;
            y += kLineBreakDown;
            continue;
        }
        draw_glyph(x + offset, y + drop, ch, colour);
        offset += char_advance(ch);
        drop = 0;
    }
    return y;
}

int step_text_position(unsigned char ch, int16_t& x, int direction) {
    if (direction == 1) x = static_cast<int16_t>(x + char_advance(ch));
    // Takes the character being removed: over 'j', 25 goes back to 20.
    if (direction == 0) x = static_cast<int16_t>(x - char_advance(ch));
    return x;
}

}  // namespace shared
