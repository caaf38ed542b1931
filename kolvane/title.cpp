// The title screen: colour bars in the start-up palette, the shadowed
// title and notice, and an "ok" button.
#include "kolvane/title.h"

#include <string>

#include "kolvane/editor.h"
#include "platform/pc/pc.h"
#include "shared/font.h"

namespace kolvane {

namespace {

constexpr int kTextColour = 9;

// Columns 0..191 show colours 64..255, then the bars start again at 64.
void draw_colour_bars() {
    for (int x = 0; x < pc::kScreenWidth; ++x) pc::draw_line(x, 0, x, 199, 64 + x % 192);
}

// A dark shadow one pixel left of and below the text.
void draw_shadowed(int x, int y, const std::string& text) {
    shared::draw_text(x - 1, y + 1, text, 0);
    shared::draw_text(x, y, text, kTextColour);
}

void draw_texts() {
    draw_shadowed(20, 30, std::string(19, ' ') + "Kolvane 1.0" + std::string(15, ' '));
    shared::draw_text(20, 70, std::string(45, ' '), 4);
    draw_shadowed(20, 80, "          Copyright Bramblecote Studios");
    draw_shadowed(20, 90, "               All rights reserved.");
}

void draw_ok_button() {
    pc::fill_box(150, 120, 170, 135, kTextColour);
    pc::draw_box(150, 120, 170, 135, 1);
    shared::draw_text(154, 123, "ok", 7);
}

bool pointer_presses_ok() {
    read_mouse();
    const int x = pc::mouse_x, y = pc::mouse_y;
    return 150 < x && x < 170 && 120 < y && y < 135 && pc::button_state != 0;
}

// The pressed look stays while the button is held.
void press_ok() {
    hide_pointer();
    pc::draw_box(151, 121, 169, 134, 8);
    show_pointer();
    pc::wait_for_release();
    hide_pointer();
    pc::draw_box(151, 121, 169, 134, kTextColour);
}

}  // namespace

void show_title_screen() {
    draw_colour_bars();
    draw_texts();
    draw_ok_button();
    show_pointer();
    for (;;) {
        if (pointer_presses_ok()) {
            press_ok();
            return;
        }
        if (!pc::read_key().empty()) {
            hide_pointer();
            return;
        }
    }
}

}  // namespace kolvane
