// Kolvane's start-up and main loop.
#include <cstdint>

#include "kolvane/commands.h"
#include "kolvane/editor.h"
#include "kolvane/kolvane.h"
#include "kolvane/load_palette.h"
#include "kolvane/mouse_missing.h"
#include "kolvane/palette_display.h"
#include "kolvane/settings.h"
#include "kolvane/title.h"
#include "platform/pc/pc.h"
#include "shared/delay.h"
#include "shared/font.h"
#include "shared/mouse.h"
#include "shared/palette.h"
#include "shared/support.h"

namespace kolvane {

Editor editor;

void read_mouse() { pc::mouse_service(shared::mouse::kRead); }
void read_buttons() { pc::mouse_service(shared::mouse::kReadButtons); }
void show_pointer() { pc::mouse_service(shared::mouse::kShowPointer); }
void hide_pointer() { pc::mouse_service(shared::mouse::kHidePointer); }

void show_message(const char* text, int colour) { shared::draw_text(kMessageX, kMessageY, text, colour); }
void remove_message(const char* text) { shared::draw_text(kMessageX, kMessageY, text, 0); }

namespace {

constexpr float kPassPauseMs = 80;

bool in_swatch_zone(int x, int y) { return x < 103 && 10 < y && y < 171; }
bool in_piece_zone(int x, int y) { return 199 < x && x < 264 && 9 < y && y < 189; }
bool in_panel_zone(int x, int y) { return 104 < x && x < 197 && 113 < y && y < 188; }

// Strictly inside the slider's column, between its left edge and X + 20.
bool over_slider(int channel, int x) {
    const int left = 110 + 30 * channel;
    return left < x && x < left + 20;
}

void pick_if(bool (*zone)(int, int)) {
    read_mouse();
    if (zone(pc::mouse_x, pc::mouse_y)) editor.work_colour = pick_colour(false);
}

// The left button alone: pick zones, the menu, the sliders, then the
// numbers and knobs. A pass that ran the menu does not go on to the
// sliders: the click that opened it is over, and the chooser's ok and
// cancel buttons lie over the blue slider's column.
void left_button_pass() {
    pick_if(in_swatch_zone);
    pick_if(in_piece_zone);
    pick_if(in_panel_zone);
    if (pc::mouse_x > 270) {
        run_menu();
    } else {
        read_mouse();
        if (over_slider(0, pc::mouse_x)) act_on_slider(0, pc::mouse_y);
        read_mouse();
        if (over_slider(1, pc::mouse_x)) act_on_slider(1, pc::mouse_y);
        if (over_slider(2, pc::mouse_x)) act_on_slider(2, pc::mouse_y);
    }
    hide_pointer();
    redraw_knobs();
    show_pointer();
}

void main_loop_pass() {
    read_buttons();
    const int32_t buttons = pc::button_state;
    if (buttons == 1) {
        left_button_pass();
    } else if (buttons == 2) {
        run_menu();
    }
    read_mouse();
    if (editor.work_colour != editor.last_shown_work_colour) update_work_colour_readout();
    shared::calibrated_delay(kPassPauseMs);
    pc::discard_pending_keys();
}

// Everything of a run starts afresh, also when a test runs the program
// twice in one process.
void fresh_state() {
    editor = Editor{};
    shared::palette_table = {};
}

void draw_main_screen() {
    pc::clear_screen();
    editor.file_name = "DREVIN.PAL";
    kolvane::load_palette(editor.file_name);
    draw_swatch_grid();
    editor.work_colour = pick_colour(true);
    shared::set_interface_colours();
    draw_channel_numbers();
    draw_sliders();
    draw_piece_preview();
    draw_panel_preview();
    shared::draw_text(278, 0, "Menu", kRedColour);
}

}  // namespace

void main_routine() {
    shared::use_settings(kSettings);
    if (shared::support_file_check() != shared::kSupportOk) pc::end_program(0);
    shared::keyboard_repeat_setup();
    shared::write_video_mode_record();
    fresh_state();
    shared::load_font("drevin.fnt");
    pc::set_graphics_mode();
    if (!pc::mouse_service(shared::mouse::kInitialise)) show_mouse_missing_screen();
    show_title_screen();
    draw_main_screen();
    show_pointer();
    for (;;) main_loop_pass();
}

}  // namespace kolvane
