// The editor state every part of Tavorin shares, the help line, the fixed
// palette registers and the three images the editor draws with.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "formats/scenario.h"
#include "platform/pc/pc.h"

namespace tavorin {

constexpr std::string_view kUntitled = "Untitled.sen";
constexpr std::string_view kStartDescription = "New Senerio";
constexpr std::string_view kNewDescription = "New senerio";
constexpr std::string_view kStartPaletteName = "drevin.pal";

// The pit cursor: a cell of the editable area (rows 2..21, columns 1..10).
struct Cursor {
    int row = formats::kTopRow;
    int column = formats::kLeftColumn;
};

struct EditorState {
    std::string file_name{kUntitled};
    formats::ScenarioHeader header;
    formats::PitGrid grid{};
    Cursor cursor;
};

// One instance for the whole run.
extern EditorState editor;

// Start-up values: file name, header, a grid holding only the wall marks and
// the cursor on row 2, column 1.
void reset_editor_state();

// Cells are 11 x 7 pixels; cell (r, c) has its top-left at these.
constexpr int cell_x(int column) { return 132 + 11 * column; }
constexpr int cell_y(int row) { return 21 + 7 * row; }

// The help-line table, entries 0..17, exactly as shown.
extern const std::array<std::string_view, 18> kHelpLines;
enum HelpLine {
    kHelpPit = 0,
    kHelpOptions = 14,
    kHelpDescription = 15,
    kHelpMenuKeys = 16,
    kHelpNineBlocks = 17,
};
// Clears the strip y 189..199 and draws the entry at (0,189).
void show_help_line(int entry);

// Images drawn only in exclusive-or mode, so a second draw removes them.
using CellImage = std::array<int16_t, pc::block_elements(11, 7)>;
using CursorImage = std::array<int16_t, pc::block_elements(12, 7)>;
extern CellImage block_image;
extern CellImage wall_image;
extern CursorImage cursor_image;

void xor_draw(int x, int y, std::span<const int16_t> image);
inline void xor_block_at_cell(int row, int column) { xor_draw(cell_x(column), cell_y(row), block_image); }
void xor_cursor();  // at the cursor's cell

// Block and wall images, built in the scratch area (11,28)-(21,34), which is
// left black.
void build_cell_images();
// The cursor image: a cross in colour 140 on black, built at (22,35)-(33,41),
// which is left black.
void build_cursor_image();

// Register 0 black and the interface colours 200..208.
void set_fixed_registers();

}  // namespace tavorin
