/*
 * Owns the state the editor's parts share and prepares the pictures they draw with. The cell and
 * cursor images are painted on the screen and captured from it, so graphics mode must be set
 * before they are built. They are then drawn through xor_draw, where a second draw at the same
 * place undoes the first.
 */
#include "tavorin/editor.h"

#include "shared/font.h"
#include "shared/palette.h"

namespace tavorin {

EditorState editor;
CellImage block_image{};
CellImage wall_image{};
CursorImage cursor_image{};

// Entries 1 to 12 are looked up by menu item number, so their order must match the menu; the empty
// entries 5 and 11 belong to its separators.
const std::array<std::string_view, 18> kHelpLines = {
    " Arrow keys move, space bar to put/erase block.",
    " Select a senerio file to edit. ",
    " Resets senerio editor.",
    " Save senerio under current file name.",
    " Save senerio under new file name.",
    "",
    " Change senerio description. ",
    " Change game play options.",
    " Clears the pit of blocks.        ",
    " Fills the pit with blocks. ",
    "Back to pit. ",
    "",
    "Exit to dos , or hit F10 anytime.",
    "",
    "Arrows select option , Spacebar changes. Esc leaves.",
    "Enter text up to 30 characters. Press enter when done.",
    "Press the Esc once for the menu ,twice to leave.",
    "You can only have up to 9 blocks on a line",
};

namespace {

// Columns 0 and 11 of rows 0..22, and row 22 of columns 0..11.
void set_wall_marks(formats::PitGrid& grid) {
    for (int r = 0; r <= formats::kFloorRow; ++r)
        grid[r][formats::kLeftWallColumn] = grid[r][formats::kRightWallColumn] = formats::kWallMark;
    for (int c = 0; c <= formats::kRightWallColumn; ++c) grid[formats::kFloorRow][c] = formats::kWallMark;
}

// Fill F, light top and right edges E, dark left and bottom edges S.
void build_cell_image(int fill, int edge, int shade, CellImage& image) {
    pc::fill_box(11, 28, 21, 34, fill);
    pc::draw_box(11, 28, 21, 34, edge);
    // Starts at y 29 so the corner (11,28) keeps the light edge colour, while the bottom line
    // darkens the corner (21,34).
    pc::draw_line(11, 29, 11, 34, shade);
    pc::draw_line(11, 34, 21, 34, shade);
    pc::capture_block(11, 28, 21, 34, image);
}

}  // namespace

void reset_editor_state() {
    editor = EditorState{};
    editor.header.description = formats::fixed_text<formats::kDescriptionSize>(kStartDescription);
    editor.header.palette_name = formats::fixed_text<formats::kPaletteNameSize>(kStartPaletteName);
    // Comes after the assignment above, which empties the whole grid.
    set_wall_marks(editor.grid);
}

void show_help_line(int entry) {
    pc::fill_box(0, 189, 319, 199, 0);
    shared::draw_text(0, 189, kHelpLines[entry], 30);
}

void xor_draw(int x, int y, std::span<const int16_t> image) { pc::draw_block(x, y, image, pc::DrawMode::Xor); }

void xor_cursor() { xor_draw(cell_x(editor.cursor.column), cell_y(editor.cursor.row), cursor_image); }

void build_cell_images() {
    build_cell_image(7, 8, 5, block_image);
    // The wall image covers the block image completely, so one exclusive-or
    // draw of it leaves the scratch area black.
    build_cell_image(126, 127, 123, wall_image);
    xor_draw(11, 28, wall_image);
}

void build_cursor_image() {
    pc::draw_line(23, 36, 31, 40, 140);
    pc::draw_line(31, 36, 23, 40, 140);
    // Takes in one pixel left of the cross and two right of it, which must be black or they become
    // part of the cursor.
    pc::capture_block(22, 35, 33, 41, cursor_image);
    xor_draw(22, 35, cursor_image);
}

void set_fixed_registers() {
    pc::set_palette_register(0, 0, 0, 0);
    shared::set_interface_colours();
}

}  // namespace tavorin
