// The information panel (walls and floor, file name, description, option
// values) and the description command with its one-line text entry.
#pragma once

#include <string>

namespace tavorin {

// Once, on a black screen after the title; also builds the cursor image.
void draw_information_panel();

// The panel's values, drawn where they belong; callers clear the box first.
void draw_file_name();
void draw_description();
// Option rows: 1 level, 2 block type, 3 sound, at y 24 + 12 * row.
int option_row_y(int row);
std::string option_value_text(int row);
void draw_option_value(int row);
void draw_option_values();

// Menu item 6: the field over the description, the entry, the new text.
void description_command();
// Runs the entry with the pen at (x, y); gives exactly 30 characters.
std::string description_entry(int x, int y);

}  // namespace tavorin
