/*
 * Turns the machine's screen into ARGB pixels by two routes. For graphics, current_palette makes a
 * 256-entry table from the DAC registers, and convert_pixels looks up each screen byte of one
 * rectangle in it. For text, render_text draws each cell from its glyph and colour attribute.
 * Rectangles have inclusive corners, and the empty ones made here are {0, 0, -1, -1}.
 */
#include "platform/present/window_frame.h"

#include <algorithm>

#include "formats/dac_colour.h"
#include "platform/pc/pc.h"

namespace pc::present {

namespace {

constexpr Argb kOpaque = 0xFF000000u;

// The mask drops the two high bits, so 64 counts as 0, while 63 widens to 63 * 4 + 3 = 255.
uint32_t dac_to_8bit(uint8_t v) { return formats::widen_six_bit(v & 63); }

constexpr Argb kTextColours[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

void render_cell(const TextCell& cell, int columns, int cell_x, int cell_y, std::vector<Argb>& frame) {
    const Argb fg = text_colour(cell.colour & 0x0F);
    // Bit 7 of the attribute is left out: 0x9F draws white on blue, the same as 0x1F.
    const Argb bg = text_colour((cell.colour >> 4) & 0x07);
    const auto& glyph = text_glyph(cell.ch);
    const int width = columns * kCellWidth;
    for (int row = 0; row < kCellHeight; ++row) {
        const uint8_t bits = glyph[row / 2];
        // The frame must already have its full size. In 80 columns, cell (2, 1) starts at 16 * 640
        // + 16 = 10256.
        Argb* out = &frame[static_cast<size_t>(cell_y * kCellHeight + row) * width + cell_x * kCellWidth];
        for (int col = 0; col < kCellWidth; ++col) out[col] = (bits & (0x80 >> col)) ? fg : bg;
    }
}

// B outline, W fill, . transparent.
constexpr const char* kPointerArt[kPointerHeight] = {
    "B...........", "BB..........", "BWB.........", "BWWB........", "BWWWB.......", "BWWWWB......",
    "BWWWWWB.....", "BWWWWWWB....", "BWWWWWWWB...", "BWWWWWWWWB..", "BWWWWWBBBBB.", "BWWBWWB.....",
    "BWB.BWWB....", "BB..BWWB....", "B....BWWB...", ".....BWWB...", "......BB....",
};

}  // namespace

Argb dac_to_argb(Rgb colour) {
    return kOpaque | dac_to_8bit(colour.r) << 16 | dac_to_8bit(colour.g) << 8 | dac_to_8bit(colour.b);
}

Palette current_palette() {
    Palette palette;
    for (int reg = 0; reg < 256; ++reg) palette[reg] = dac_to_argb(dac_register(reg));
    return palette;
}

void convert_pixels(const uint8_t* pixels, const Palette& palette, const DirtyRect& area, std::vector<Argb>& frame) {
    // Pixels outside the area keep their old colours, so a caller that updates in parts must pass
    // the same frame each time.
    frame.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
    // An empty or wholly off-screen area leaves x2 < x1 or y2 < y1 after clamping, and the loops
    // write nothing.
    const int x1 = std::max(area.x1, 0), x2 = std::min(area.x2, kScreenWidth - 1);
    const int y1 = std::max(area.y1, 0), y2 = std::min(area.y2, kScreenHeight - 1);
    const Argb* colours = palette.data();
    for (int y = y1; y <= y2; ++y) {
        const size_t row = static_cast<size_t>(y) * kScreenWidth;
        const uint8_t* in = pixels + row;
        Argb* out = frame.data() + row;
        for (int x = x1; x <= x2; ++x) out[x] = colours[in[x]];
    }
}

DirtyRect unite(const DirtyRect& a, const DirtyRect& b) {
    // Empty rectangles must be sorted out first: {0, 0, -1, -1} joined by min and max with {100,
    // 50, 110, 60} would stretch it to {0, 0, 110, 60}.
    const bool a_empty = a.x2 < a.x1 || a.y2 < a.y1;
    const bool b_empty = b.x2 < b.x1 || b.y2 < b.y1;
    if (a_empty) return b;
    if (b_empty) return a;
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

DirtyRect pixels_in_registers(const uint8_t* pixels, const std::array<bool, 256>& registers) {
    // The box starts inside out, so the first marked pixel sets all four corners.
    DirtyRect box{kScreenWidth, kScreenHeight, -1, -1};
    for (int y = 0; y < kScreenHeight; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * kScreenWidth;
        for (int x = 0; x < kScreenWidth; ++x) {
            if (!registers[row[x]]) continue;
            box = {std::min(box.x1, x), std::min(box.y1, y), std::max(box.x2, x), std::max(box.y2, y)};
        }
    }
    if (box.x2 < 0) return {0, 0, -1, -1};
    return box;
}

Argb text_colour(int index) { return kTextColours[index & 0x0F]; }

const std::array<uint8_t, 8>& text_glyph(uint8_t code) { return pc::text_glyph(code); }

void render_text(const TextCell* cells, int columns, int rows, std::vector<Argb>& frame) {
    frame.resize(static_cast<size_t>(columns) * kCellWidth * rows * kCellHeight);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) render_cell(cells[y * columns + x], columns, x, y, frame);
    }
}

const std::array<Argb, kPointerWidth * kPointerHeight>& pointer_image() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const auto image = [] {
        std::array<Argb, kPointerWidth * kPointerHeight> pixels{};
        for (int y = 0; y < kPointerHeight; ++y) {
            for (int x = 0; x < kPointerWidth; ++x) {
                const char c = kPointerArt[y][x];
                pixels[y * kPointerWidth + x] = c == 'B' ? 0xFF000000u : c == 'W' ? 0xFFFFFFFFu : 0u;
            }
        }
        return pixels;
    }();
    return image;
}

DirtyRect pointer_area(int x, int y) {
    // With its tip at (315, 195) the arrow covers {315, 195, 319, 199}.
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return {0, 0, -1, -1};
    return {x, y, std::min(x + kPointerWidth - 1, kScreenWidth - 1),
            std::min(y + kPointerHeight - 1, kScreenHeight - 1)};
}

}  // namespace pc::present
