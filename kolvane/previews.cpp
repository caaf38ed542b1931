// The two fixed drawings in game colours: the game's block shapes and the
// game's side panel. Drawn once; palette edits change them through the
// hardware alone.
#include "kolvane/palette_display.h"
#include "platform/pc/pc.h"

namespace kolvane {

namespace {

struct Shape {
    int fill, dark, light;
    int blocks;
    int corner[4][2];
};

// Top, right: two pixels of the light colour; bottom, left: two of the dark.
void draw_block(int x, int y, const Shape& s) {
    const int x2 = x + 15, y2 = y + 10;
    pc::fill_box(x, y, x2, y2, s.fill);
    pc::draw_line(x, y2, x2, y2, s.dark);
    pc::draw_line(x, y2 - 1, x2 - 1, y2 - 1, s.dark);
    pc::draw_line(x2, y, x2, y2, s.light);
    pc::draw_line(x2 - 1, y, x2 - 1, y2 - 1, s.light);
    pc::draw_line(x, y, x2, y, s.light);
    pc::draw_line(x + 1, y + 1, x2, y + 1, s.light);
    pc::draw_line(x, y, x, y2, s.dark);
    pc::draw_line(x + 1, y + 1, x + 1, y2, s.dark);
}

constexpr Shape kShapes[] = {
    {6, 4, 7, 4, {{200, 10}, {216, 10}, {232, 10}, {248, 10}}},            // row of four
    {36, 34, 39, 4, {{216, 25}, {232, 25}, {232, 36}, {248, 25}}},         // one below the middle
    {125, 122, 127, 4, {{232, 50}, {232, 61}, {248, 61}, {248, 50}}},      // square
    {14, 12, 15, 4, {{216, 75}, {216, 86}, {232, 86}, {248, 86}}},         // one above the left end
    {28, 25, 30, 4, {{216, 112}, {216, 101}, {232, 101}, {248, 101}}},     // one below the left end
    {102, 100, 103, 4, {{216, 137}, {232, 137}, {232, 126}, {248, 126}}},  // rising
    {45, 43, 48, 4, {{216, 151}, {232, 151}, {232, 162}, {248, 162}}},     // falling
    {136, 132, 140, 1, {{202, 177}}},
    {61, 59, 63, 1, {{224, 177}}},
    {53, 51, 55, 1, {{246, 177}}},
};

enum class Op { Line, Box, Fill };
struct PanelStep {
    Op op;
    int x1, y1, x2, y2, colour;
};

// The panel's raised frame, its well with the score lines, and the bars.
constexpr PanelStep kPanelBefore[] = {
    {Op::Line, 104, 113, 197, 113, 127}, {Op::Line, 197, 113, 197, 188, 127}, {Op::Line, 106, 115, 195, 115, 122},
    {Op::Line, 195, 115, 195, 186, 122}, {Op::Line, 106, 115, 106, 185, 127}, {Op::Line, 106, 186, 195, 186, 127},
    {Op::Line, 104, 114, 104, 188, 122}, {Op::Line, 104, 188, 196, 188, 122}, {Op::Box, 105, 114, 196, 187, 125},
    {Op::Fill, 141, 130, 194, 185, 17},  {Op::Line, 141, 130, 194, 130, 21},  {Op::Line, 141, 131, 194, 131, 21},
    {Op::Line, 141, 131, 141, 185, 21},  {Op::Line, 142, 131, 142, 185, 21},  {Op::Line, 170, 131, 170, 150, 21},
    {Op::Line, 170, 136, 194, 136, 21},  {Op::Box, 142, 150, 170, 155, 21},   {Op::Line, 170, 152, 194, 152, 21},
    {Op::Fill, 108, 116, 118, 118, 65},  {Op::Fill, 126, 116, 138, 118, 66},  {Op::Fill, 130, 120, 134, 122, 67},
    {Op::Fill, 144, 133, 152, 135, 68},  {Op::Fill, 156, 133, 167, 135, 69},  {Op::Fill, 144, 139, 152, 141, 70},
    {Op::Fill, 156, 139, 167, 141, 71},  {Op::Fill, 144, 145, 152, 147, 72},  {Op::Fill, 156, 145, 167, 147, 73},
    {Op::Fill, 172, 138, 183, 140, 76},  {Op::Fill, 185, 138, 189, 140, 77},  {Op::Fill, 190, 138, 194, 140, 78},
    {Op::Fill, 172, 143, 183, 145, 79},  {Op::Fill, 185, 143, 189, 145, 80},  {Op::Fill, 190, 143, 194, 145, 81},
    {Op::Fill, 172, 148, 194, 150, 82},
};
constexpr PanelStep kPanelAfter[] = {
    {Op::Fill, 154, 158, 158, 178, 92}, {Op::Fill, 154, 182, 158, 184, 93}, {Op::Fill, 143, 156, 145, 158, 94},
    {Op::Fill, 144, 152, 168, 154, 74}, {Op::Fill, 172, 133, 193, 135, 75},
};

void run_step(const PanelStep& s) {
    switch (s.op) {
        case Op::Line: pc::draw_line(s.x1, s.y1, s.x2, s.y2, s.colour); break;
        case Op::Box: pc::draw_box(s.x1, s.y1, s.x2, s.y2, s.colour); break;
        case Op::Fill: pc::fill_box(s.x1, s.y1, s.x2, s.y2, s.colour); break;
    }
}

}  // namespace

void draw_piece_preview() {
    pc::fill_box(199, 9, 264, 189, 17);
    for (const Shape& shape : kShapes) {
        for (int i = 0; i < shape.blocks; ++i) draw_block(shape.corner[i][0], shape.corner[i][1], shape);
    }
}

void draw_panel_preview() {
    for (const PanelStep& step : kPanelBefore) run_step(step);
    // Four pairs of bars, a wide one and a narrow one below it.
    for (int i = 0; i < 4; ++i) {
        pc::fill_box(172, 154 + 8 * i, 192, 156 + 8 * i, 84 + 2 * i);
        pc::fill_box(178, 158 + 8 * i, 186, 160 + 8 * i, 85 + 2 * i);
    }
    for (const PanelStep& step : kPanelAfter) run_step(step);
}

}  // namespace kolvane
