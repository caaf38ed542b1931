// The menu column at the right of the screen and its commands: Load, Save,
// Save As, MakeDef, MakeGry, Swap, Same, Menu off and Quit.
#include "kolvane/commands.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kolvane/chooser.h"
#include "kolvane/default_restore.h"
#include "kolvane/editor.h"
#include "kolvane/load_palette.h"
#include "kolvane/palette_display.h"
#include "platform/pc/pc.h"
#include "shared/dialog.h"
#include "shared/font.h"
#include "shared/palette.h"

namespace kolvane {

namespace {

constexpr int kMenuX = 270;
constexpr int kHighlightWidth = 50, kHighlightHeight = 11;
constexpr int16_t kMenuTopY = 10, kMenuBottomY = 149;
constexpr const char* kSaving = "Saving current palette file .";

enum class Command { None, Load, Save, SaveAs, MakeDef, MakeGry, Swap, Same, MenuOff, Quit };

struct MenuRow {
    int y;
    const char* text;
    Command command;
};

// Rows 120 and 130 draw nothing and carry no command.
constexpr MenuRow kRows[] = {
    {10, "Load", Command::Load},       {20, "Save ", Command::Save},
    {30, "Save As", Command::SaveAs},  {40, "", Command::None},
    {50, "MakeDef", Command::MakeDef}, {60, "MakeGry", Command::MakeGry},
    {70, "", Command::None},           {80, "Swap", Command::Swap},
    {90, "Same", Command::Same},       {100, "Menu off", Command::MenuOff},
    {110, " ", Command::None},         {140, "Quit", Command::Quit},
};

Command command_of_row(int row) {
    for (const MenuRow& r : kRows) {
        if (r.y == row) return r.command;
    }
    return Command::None;
}

// The highlight bar: a 50 x 11 block of colour 202, drawn and removed by
// the same exclusive-or draw.
using Highlight = std::vector<int16_t>;

Highlight build_highlight() {
    Highlight block(pc::block_elements(kHighlightWidth, kHighlightHeight));
    pc::fill_box(kMenuX, 189, 319, 199, kBlueColour);
    pc::capture_block(kMenuX, 189, 319, 199, block);
    pc::draw_block(kMenuX, 189, block, pc::DrawMode::Xor);
    return block;
}

void toggle_highlight(const Highlight& block, int row) { pc::draw_block(kMenuX, row, block, pc::DrawMode::Xor); }

void clear_menu_column() { pc::fill_box(kMenuX, 0, 319, 150, 0); }

void close_menu() {
    hide_pointer();
    clear_menu_column();
    show_pointer();
}

void wait_for_a_button() {
    do {
        read_mouse();
    } while (pc::button_state == 0);
}

std::string upper_case(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

void print_at_row_one(const std::string& text) {
    pc::set_text_position(1, 1);
    pc::print_text(text, false);
}

void load_command() {
    hide_pointer();
    show_message("Select a palette to load.", kGreenColour);
    clear_menu_column();
    show_pointer();
    // Names from an earlier listing would sit unseen below the new ones (a
    // file loaded empty is deleted), and a click on an empty row would load
    // them: every Load starts from an empty list.
    editor.file_names = {};
    const int n = kolvane::kolvane_chooser(kolvane::kKolvaneListSize, editor.file_names);
    if (n > 0 && n <= kolvane::kKolvaneListSize && editor.file_names[n].size() > 3) {
        const std::string chosen = editor.file_names[n];
        // The trailing spaces blank the tail of a longer name shown before.
        print_at_row_one(chosen + std::string(chosen.size(), ' '));
        std::string name = chosen;
        kolvane::load_palette(name);
        editor.file_name = chosen;
    }
    hide_pointer();
    remove_message("Select a palette to load.");
    show_pointer();
}

void save_command() {
    hide_pointer();
    show_message(kSaving, kGreenColour);
    shared::save_palette_file(editor.file_name);
    remove_message(kSaving);
    show_pointer();
    close_menu();
}

// ".PAL" (nothing typed) and "" (overwrite refused) save nothing.
void save_as_command() {
    hide_pointer();
    show_message(kSaving, kGreenColour);
    const std::string name = shared::name_entry();
    if (name.size() > 4) {
        editor.file_name = name;
        shared::save_palette_file(editor.file_name);
        print_at_row_one(std::string(12, ' '));
        print_at_row_one(upper_case(editor.file_name));
    }
    remove_message(kSaving);
    show_pointer();
    close_menu();
}

void make_default_command() {
    constexpr const char* kRestoring = "Restoring default palette file for drevin.";
    show_message(kRestoring, kGreenColour);
    restore_default_palette();
    remove_message(kRestoring);
    close_menu();
}

// Each component becomes the largest of the three; the hardware follows
// entry by entry, so the colours turn grey one after another.
void make_grey_command() {
    for (int i = kFirstGameColour; i <= kLastGameColour; ++i) {
        formats::PaletteEntry& e = shared::palette_table[i];
        if (e.red > e.green)
            e.green = e.red;
        else
            e.red = e.green;
        if (e.green > e.blue)
            e.blue = e.green;
        else
            e.green = e.blue;
        if (e.red < e.blue)
            e.red = e.blue;
        else
            e.blue = e.red;
        shared::apply_palette();
    }
    close_menu();
}

// The two picks of Swap and Same: the first moves only the marker, the
// second becomes the work colour.
std::pair<int16_t, int16_t> pick_two_colours(const char* second_prompt) {
    constexpr const char* kFirst = "Pick First color.";
    show_message(kFirst, kRedColour);
    pc::wait_for_release();
    wait_for_a_button();
    clear_menu_column();
    pc::wait_for_release();
    const int16_t a = pick_colour(false);
    remove_message(kFirst);
    show_message(second_prompt, kRedColour);
    wait_for_a_button();
    pc::wait_for_release();
    const int16_t b = pick_colour(false);
    editor.work_colour = b;
    remove_message(second_prompt);
    return {a, b};
}

void swap_command() {
    const auto [a, b] = pick_two_colours("Pick Second color.");
    std::swap(shared::palette_table[a], shared::palette_table[b]);
    shared::apply_palette();
}

void same_command() {
    const auto [a, b] = pick_two_colours("Pick color to make same.");
    shared::palette_table[b] = shared::palette_table[a];
    shared::apply_palette();
}

void menu_off_command() {
    hide_pointer();
    pc::wait_for_release();
    pc::fill_box(kMenuX, 0, 319, 129, 0);
    show_pointer();
    close_menu();
}

// True when the command was carried out and the menu is closed.
bool run_command(Command command) {
    switch (command) {
        case Command::None: return false;
        case Command::Load: load_command(); break;
        case Command::Save: save_command(); break;
        case Command::SaveAs: save_as_command(); break;
        case Command::MakeDef: make_default_command(); break;
        case Command::MakeGry: make_grey_command(); break;
        case Command::Swap: swap_command(); break;
        case Command::Same: same_command(); break;
        case Command::MenuOff: menu_off_command(); break;
        case Command::Quit: pc::wait_for_release(); pc::end_program(0);
    }
    return true;
}

void draw_menu_texts() {
    shared::draw_text(278, 0, "Menu", kRedColour);
    for (const MenuRow& row : kRows) shared::draw_text(272, row.y, row.text, kFrameColour);
}

// Above the first row the pointer means "Load", below the last "Quit": the
// clamped y is written back into the mouse state.
int16_t pointer_row() {
    read_mouse();
    pc::mouse_y = std::clamp<int16_t>(pc::mouse_y, kMenuTopY, kMenuBottomY);
    return static_cast<int16_t>(pc::mouse_y / 10 * 10);
}

}  // namespace

void run_menu() {
    hide_pointer();
    draw_menu_texts();
    const Highlight highlight = build_highlight();
    read_mouse();
    toggle_highlight(highlight, kMenuTopY);
    int16_t highlight_row = kMenuTopY;
    show_pointer();
    pc::wait_for_release();
    for (;;) {
        const int16_t row = pointer_row();
        if (row != highlight_row) {
            hide_pointer();
            toggle_highlight(highlight, highlight_row);
            toggle_highlight(highlight, row);
            highlight_row = row;
            show_pointer();
        }
        read_buttons();
        if (pc::button_state != 0) {
            pc::wait_for_release();
            if (run_command(command_of_row(row))) return;
        }
        pc::discard_pending_keys();
    }
}

}  // namespace kolvane
