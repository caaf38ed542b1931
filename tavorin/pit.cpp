/*
 * Turns keys into changes of the shared grid and cursor, and keeps the screen in step with them.
 * The loop waits for a key and acts on it until F10; the menu runs inside that loop and calls back
 * into the grid operations here. Blocks and cursor are drawn by exclusive-or, so blocks must be
 * redrawn on a cleared box, or those already there would vanish.
 */
#include "tavorin/pit.h"

#include "formats/scenario.h"
#include "shared/font.h"
#include "shared/keys.h"
#include "tavorin/editor.h"
#include "tavorin/menu.h"

namespace tavorin {

namespace {

using formats::kBottomRow;
using formats::kLeftColumn;
using formats::kRightColumn;
using formats::kTopRow;

int blocks_in_row(int row) {
    int count = 0;
    for (int c = kLeftColumn; c <= kRightColumn; ++c) count += editor.grid[row][c] != 0;
    return count;
}

// Shows a message, beeps and waits for a key, which has no other effect.
void refuse_block() {
    show_help_line(kHelpNineBlocks);
    pc::beep();
    shared::wait_key_number();
    show_help_line(kHelpPit);
}

void toggle_cell() {
    const Cursor& at = editor.cursor;
    int16_t& cell = editor.grid[at.row][at.column];
    // Only placing is limited: in a row loaded from a file with ten blocks, the space bar still
    // removes one.
    if (cell == 0 && blocks_in_row(at.row) >= formats::kMostBlocksPerRow) {
        refuse_block();
        return;
    }
    xor_cursor();
    // The same draw shows a block in an empty cell and removes it from a filled one, so it must
    // run once per toggle.
    xor_block_at_cell(at.row, at.column);
    xor_cursor();
    cell = cell != 0 ? formats::kEmptyCell : formats::kBlockCell;
}

// At an edge nothing is drawn.
void move_cursor(int rows, int columns) {
    const int row = editor.cursor.row + rows;
    const int column = editor.cursor.column + columns;
    if (row < kTopRow || row > kBottomRow || column < kLeftColumn || column > kRightColumn) return;
    xor_cursor();
    // The cursor is drawn wherever the state says it is, so the old cross has to be removed before
    // this assignment.
    editor.cursor = {row, column};
    xor_cursor();
}

void open_menu() {
    // Menu commands may clear the pit box; with the cross taken off first, the draw after the menu
    // shows it again.
    xor_cursor();
    run_menu();
    xor_cursor();
}

void show_key_help() {
    show_help_line(kHelpMenuKeys);
    shared::wait_key_number();
    show_help_line(kHelpPit);
}

// Acts on one key of the pit editor; false on F10.
bool act_on_key(int key) {
    switch (key) {
        case shared::kF10: return false;
        case shared::kSpace: toggle_cell(); break;
        case shared::kEsc:
        case shared::kF2: open_menu(); break;
        case shared::kF1: show_key_help(); break;
        case shared::kUp: move_cursor(-1, 0); break;
        case shared::kDown: move_cursor(1, 0); break;
        case shared::kLeft: move_cursor(0, -1); break;
        case shared::kRight: move_cursor(0, 1); break;
        default:
            // Letters, digits and punctuation open the menu as Esc does.
            if (key >= 21 && key <= 126) open_menu();
            break;
    }
    return true;
}

}  // namespace

// Exactly rows 1..21 of columns 1..10: x runs from cell_x(1) = 143 to cell_x(10) + 10 = 252, so
// the walls stay.
void clear_pit_box() { pc::fill_box(143, 28, 252, 174, 0); }

void reset_grid() { editor.grid = formats::PitGrid{}; }

void clear_pit() {
    // Changes the grid alone; the menu command clears the screen box itself.
    for (int r = 0; r <= kBottomRow; ++r)
        for (int c = kLeftColumn; c <= kRightColumn; ++c) editor.grid[r][c] = 0;
}

void fill_pit() {
    for (int c = kLeftColumn; c <= kRightColumn; ++c) editor.grid[formats::kDrawnTopRow][c] = 0;
    for (int r = kTopRow; r <= kBottomRow; ++r) {
        // Stops before column 10, which gives each row nine blocks.
        for (int c = kLeftColumn; c < kRightColumn; ++c) editor.grid[r][c] = formats::kBlockCell;
        editor.grid[r][kRightColumn] = 0;
    }
    clear_pit_box();
    for (int r = kTopRow; r <= kBottomRow; ++r)
        for (int c = kLeftColumn; c < kRightColumn; ++c) xor_block_at_cell(r, c);
}

void draw_pit_blocks() {
    for (int r = kBottomRow; r >= formats::kDrawnTopRow; --r)
        for (int c = kLeftColumn; c <= kRightColumn; ++c)
            if (editor.grid[r][c] != 0) xor_block_at_cell(r, c);
}

void run_pit_editor() {
    // The first display only stands 9 pixels to the right, on a strip not
    // cleared first.
    shared::draw_text(9, 189, kHelpLines[kHelpPit], 30);
    xor_cursor();
    while (act_on_key(shared::wait_key_number())) {
    }
}

}  // namespace tavorin
