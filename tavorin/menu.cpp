#include "tavorin/menu.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/pc/pc.h"
#include "platform/pc/rounding.h"
#include "shared/dialog.h"
#include "shared/font.h"
#include "shared/keys.h"
#include "tavorin/chooser.h"
#include "tavorin/editor.h"
#include "tavorin/options.h"
#include "tavorin/panel.h"
#include "tavorin/pit.h"
#include "tavorin/scenario_file.h"

namespace tavorin {

namespace {

// Item k at (270, 26 + 12k); items 5 and 11 are blank separators.
constexpr std::array<std::string_view, 12> kMenuItems = {
    "Open", "New", "Save", "Save As", "", "Descrip", "Options", "Clear pit", "Fill pit ", "Exit Menu", "", "Quit",
};
constexpr int kFirstY = 38, kQuitY = 170, kBarX = 268;
constexpr int kBlankItem = 11;

using MenuBar = std::array<int16_t, pc::block_elements(52, 11)>;

int item_y(int item) { return 26 + 12 * item; }
int item_at(int y) { return pc::round_half_even(y / 12.0 - 2); }

void erase_menu() { pc::fill_box(264, 24, 319, 184, 0); }

void draw_menu(MenuBar& bar) {
    shared::draw_text(278, 24, "Menu", 6);
    pc::fill_box(kBarX, kQuitY, 319, 180, 204);
    pc::capture_block(kBarX, kQuitY, 319, 180, bar);
    xor_draw(kBarX, kQuitY, bar);
    for (int item = 1; item <= 12; ++item) shared::draw_text(270, item_y(item), kMenuItems[item - 1], 203);
}

// The bar's new y after an arrow key; it wraps between Open and Quit.
int moved(int y, int key) {
    if (key == shared::kUp) return y - 12 < kFirstY ? kQuitY : y - 12;
    if (key == shared::kDown) return y + 12 > kQuitY ? kFirstY : y + 12;
    return y;
}

// The panel's values after Open and New replaced the scenario.
void redraw_scenario() {
    clear_pit_box();
    pc::fill_box(70, 0, 300, 20, 0);
    pc::fill_box(57, 36, 131, 94, 0);
    draw_pit_blocks();
    draw_file_name();
    draw_description();
    draw_option_values();
}

void open_command() {
    const std::string chosen = tavorin::tavorin_chooser(16, 100, "*.sen");
    if (chosen == "null") return;
    // The chooser's trailing spaces stay in the name shown; the file
    // operations leave them out.
    editor.file_name = chosen;
    read_scenario_file(chosen);
    redraw_scenario();
}

void new_command() {
    reset_grid();
    editor.file_name = kUntitled;
    editor.header.description = formats::fixed_text<formats::kDescriptionSize>(kNewDescription);
    editor.header.level = editor.header.block_type = editor.header.sound = 0;
    redraw_scenario();  // the pit is empty, so no block is drawn
}

// The name entry gives "Untitled.sen" when nothing is to be saved.
void save_under_new_name() {
    editor.file_name = shared::name_entry();
    if (editor.file_name == kUntitled) return;
    write_scenario_file(editor.file_name, ScenarioWrite::Fresh);
    pc::fill_box(70, 0, 130, 8, 0);
    draw_file_name();
}

void save_command() {
    if (editor.file_name == kUntitled) {
        save_under_new_name();
        return;
    }
    write_scenario_file(editor.file_name, ScenarioWrite::Over);
}

void clear_pit_command() {
    clear_pit_box();
    clear_pit();
}

}  // namespace

void run_command(int item) {
    switch (item) {
        case 1: open_command(); break;
        case 2: new_command(); break;
        case 3: save_command(); break;
        case 4: save_under_new_name(); break;
        case 6: description_command(); break;
        case 7: options_dialog(); break;
        case 8: clear_pit_command(); break;
        case 9: fill_pit(); break;
        case 12: pc::end_program(0);
        default: break;  // the blank items and Exit Menu do nothing
    }
}

void run_menu() {
    MenuBar bar{};
    draw_menu(bar);
    int y = kFirstY;
    xor_draw(kBarX, y, bar);
    show_help_line(item_at(y));
    for (;;) {
        const int key = shared::wait_key_number();
        xor_draw(kBarX, y, bar);
        if (key == shared::kEnter || key == shared::kSpace) {
            erase_menu();
            if (item_at(y) != kBlankItem) run_command(item_at(y));
            break;
        }
        if (key == shared::kEsc) {
            xor_draw(kBarX, kQuitY, bar);  // the bar ends on Quit
            pc::end_program(0);
        }
        y = moved(y, key);
        xor_draw(kBarX, y, bar);
        show_help_line(item_at(y));
    }
    erase_menu();
    show_help_line(kHelpPit);
}

}  // namespace tavorin
