// The swatch grid of colours 1..144, its selection marker, picking a colour
// and the "Workcol =" read-out.
#include <string>

#include "kolvane/editor.h"
#include "kolvane/palette_display.h"
#include "platform/pc/pc.h"
#include "shared/font.h"

namespace kolvane {

namespace {

// Colour n sits in column (n - 1) mod 8, row (n - 1) div 8, on a pitch of
// 13 x 9; the marker lies in the gap pixels around its swatch.
void place_marker(int16_t colour) {
    const int column = (colour - 1) % 8;
    const int row = (colour - 1) / 8;
    editor.marker_x = static_cast<int16_t>(13 * column - 1);
    editor.marker_y = static_cast<int16_t>(9 + 9 * row);
}

void draw_marker(int colour) {
    pc::draw_box(editor.marker_x, editor.marker_y, editor.marker_x + 13, editor.marker_y + 9, colour);
}

bool is_game_colour(int colour) { return kFirstGameColour <= colour && colour <= kLastGameColour; }

}  // namespace

void draw_swatch_grid() {
    int colour = kFirstGameColour;
    for (int y = 10; y <= 163; y += 9) {
        for (int x = 0; x <= 91; x += 13) pc::fill_box(x, y, x + 11, y + 7, colour++);
    }
}

int16_t pick_colour(bool initial) {
    if (initial) {
        place_marker(kStartWorkColour);
        draw_marker(kMarkerColour);
        return kStartWorkColour;
    }
    hide_pointer();
    draw_marker(0);
    // Off the screen read_pixel gives -1: no game colour either.
    int colour = pc::read_pixel(pc::mouse_x, pc::mouse_y);
    if (!is_game_colour(colour)) colour = editor.work_colour;
    place_marker(static_cast<int16_t>(colour));
    draw_marker(kMarkerColour);
    show_pointer();
    return static_cast<int16_t>(colour);
}

void update_work_colour_readout() {
    const std::string number = " " + std::to_string(editor.work_colour);
    hide_pointer();
    pc::fill_box(56, 174, 79, 181, 0);
    shared::draw_text(0, 174, "Workcol =" + number, 142);
    show_pointer();
    editor.last_shown_work_colour = editor.work_colour;
}

}  // namespace kolvane
