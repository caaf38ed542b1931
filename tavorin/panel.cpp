#include "tavorin/panel.h"

#include <array>

#include "platform/pc/pc.h"
#include "shared/dialog.h"
#include "shared/font.h"
#include "tavorin/editor.h"

namespace tavorin {

namespace {

constexpr int kLabelColour = 138;
constexpr int kValueColour = 79;
constexpr int kFieldFill = 204;

void draw_walls_and_floor() {
    for (int y = 28; y <= 175; y += 7) xor_draw(132, y, wall_image);
    for (int y = 28; y <= 175; y += 7) xor_draw(253, y, wall_image);
    for (int x = 143; x <= 242; x += 11) xor_draw(x, 175, wall_image);
}

void draw_labels_and_values() {
    shared::draw_text(0, 0, "FileName", kLabelColour);
    shared::draw_text(63, 0, ":", kLabelColour);
    draw_file_name();
    shared::draw_text(0, 10, "Description :", kLabelColour);
    draw_description();
    pc::draw_line(0, 22, 319, 22, 22);
    shared::draw_text(0, 24, "  Game Play Options ", 6);
    static constexpr std::array<const char*, 3> kOptionLabels = {"Level", "Block Type", "Sound"};
    for (int row = 1; row <= 3; ++row) {
        shared::draw_text(0, option_row_y(row), kOptionLabels[row - 1], kLabelColour);
        draw_option_value(row);
    }
    pc::draw_line(0, 186, 319, 186, 22);
}

// The grey field with light top and right edges over the description.
void draw_description_field() {
    pc::fill_box(70, 10, 270, 19, kFieldFill);
    pc::draw_box(69, 9, 271, 20, 205);
    pc::draw_line(69, 9, 271, 9, 203);
    pc::draw_line(271, 9, 271, 20, 203);
}

}  // namespace

void draw_information_panel() {
    draw_walls_and_floor();
    build_cursor_image();
    draw_labels_and_values();
}

void draw_file_name() { shared::draw_text(70, 0, editor.file_name, kValueColour); }

void draw_description() { shared::draw_text(70, 10, formats::text_of(editor.header.description), kValueColour); }

int option_row_y(int row) { return 24 + 12 * row; }

std::string option_value_text(int row) {
    const formats::ScenarioHeader& h = editor.header;
    switch (row) {
        case 1: return ":" + std::to_string(h.level);
        case 2: return h.block_type != 0 ? ":Block" : ":Shade";
        default: return h.sound != 0 ? ":Off" : ":On";
    }
}

void draw_option_value(int row) { shared::draw_text(57, option_row_y(row), option_value_text(row), kLabelColour); }

void draw_option_values() {
    for (int row = 1; row <= 3; ++row) draw_option_value(row);
}

namespace {

// The entry's state for one run: 30 cells, the next position p (1..31) and
// the pen point. The underline cursor blinks in the pulse colour.
struct DescriptionEntry {
    std::array<char, formats::kDescriptionSize> cells;
    int next = 1;
    int16_t x;
    int y;

    void draw_cursor(int colour) { shared::draw_text(x, y, "_", colour); }

    void type(char ch) {
        if (next > 30) return;
        draw_cursor(kFieldFill);
        // The pen's y is handed to draw text, so a typed "~" moves it down.
        y = shared::draw_text(x, y, std::string(1, ch), 22);
        cells[next - 1] = ch;
        shared::step_text_position(static_cast<unsigned char>(ch), x, 1);
        draw_cursor(shared::kPulseRegister);
        ++next;
    }

    void erase() {
        if (next <= 1) return;
        draw_cursor(kFieldFill);
        --next;
        const char ch = cells[next - 1];
        shared::step_text_position(static_cast<unsigned char>(ch), x, 0);
        y = shared::draw_text(x, y, std::string(1, ch), kFieldFill);
        draw_cursor(shared::kPulseRegister);
        cells[next - 1] = ' ';
    }
};

}  // namespace

void description_command() {
    show_help_line(kHelpDescription);
    draw_description_field();
    // The old description is replaced whatever was typed.
    editor.header.description = formats::fixed_text<formats::kDescriptionSize>(description_entry(75, 10));
    pc::fill_box(69, 9, 271, 20, 0);
    draw_description();
}

std::string description_entry(int x, int y) {
    DescriptionEntry entry;
    entry.cells.fill(' ');  // a cell never typed into counts as a space
    entry.x = static_cast<int16_t>(x);
    entry.y = y;
    shared::pulse_start();
    entry.draw_cursor(shared::kPulseRegister);
    for (;;) {
        const std::string key = pc::read_key();
        shared::pulse_step();  // one step per poll, key or not
        if (key.empty()) continue;
        // An extended key reads as 0 here and is ignored.
        const int code = static_cast<unsigned char>(key[0]);
        if (code >= 32 && code <= 128) {
            entry.type(key[0]);
        } else if (code == 8) {
            entry.erase();
        } else if (code == 13 || code == 27) {
            break;  // Esc keeps what was typed, as Enter does
        }
    }
    return std::string(entry.cells.begin(), entry.cells.end());
}

}  // namespace tavorin
