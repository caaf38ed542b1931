/*
 * Draws the pit of a scenario grid into an indexed picture, walls and floor first and then a block
 * for each non-empty cell. Pixels hold palette indexes, and the table is consulted only for the
 * picture's palette. Each image is exclusive-ored in, so a place drawn twice turns back to what
 * was there before: the loops must cover the pit without overlapping.
 */
#include "tools/sen_render.h"

#include "tools/pal_convert.h"

namespace tools {

namespace {

constexpr int kCellWidth = 11, kCellHeight = 7;

struct ImageColours {
    uint8_t fill, edge, shade;
};
constexpr ImageColours kBlockImage{7, 8, 5};
constexpr ImageColours kWallImage{126, 127, 123};

// The recipe both images share: light top and right edges, dark left and
// bottom ones, the fill inside.
uint8_t image_pixel(const ImageColours& colours, int column, int row) {
    // The order of the tests settles the corners: the top row is light across its full width, the
    // bottom row dark across its full width.
    if (row == 0) return colours.edge;
    if (row == kCellHeight - 1 || column == 0) return colours.shade;
    if (column == kCellWidth - 1) return colours.edge;
    return colours.fill;
}

// Drawn in exclusive-or mode, as the editor draws every image; (x, y) in
// screen coordinates.
void draw_image(IndexedImage& picture, const ImageColours& colours, int x, int y) {
    for (int row = 0; row < kCellHeight; ++row)
        for (int column = 0; column < kCellWidth; ++column)
            picture.at(x - kPitLeft + column, y - kPitTop + row) ^= image_pixel(colours, column, row);
}

// Screen position of a grid cell's top left pixel. Row 1 gives y = 28, the picture's top, and
// column 1 gives x = 143, just right of the left wall.
int cell_x(int column) { return 132 + kCellWidth * column; }
int cell_y(int row) { return 21 + kCellHeight * row; }

}  // namespace

std::vector<Rgb> editor_colours(const formats::PaletteTable& table) {
    std::vector<Rgb> colours(256);
    for (int n = 1; n < kGameColours; ++n) {
        formats::PaletteEntry dac{static_cast<int16_t>(table[n].red & 63), static_cast<int16_t>(table[n].green & 63),
                                  static_cast<int16_t>(table[n].blue & 63)};
        colours[n] = to_8bit(dac);
    }
    return colours;
}

IndexedImage render_pit(const formats::PitGrid& grid, const formats::PaletteTable& table) {
    IndexedImage picture(kPitWidth, kPitHeight);
    picture.palette = editor_colours(table);
    for (int y = 28; y <= 175; y += kCellHeight) {
        draw_image(picture, kWallImage, 132, y);
        draw_image(picture, kWallImage, 253, y);
    }
    // Starts and stops one cell inside the walls, whose loop has already drawn both corners at y =
    // 175; drawing those again would erase them.
    for (int x = 143; x <= 242; x += kCellWidth) draw_image(picture, kWallImage, x, 175);
    for (int row = formats::kBottomRow; row >= formats::kDrawnTopRow; --row)
        for (int column = formats::kLeftColumn; column <= formats::kRightColumn; ++column)
            if (grid[row][column] != formats::kEmptyCell) draw_image(picture, kBlockImage, cell_x(column), cell_y(row));
    return picture;
}

}  // namespace tools
