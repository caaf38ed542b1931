// The pit grid's operations and the pit editor, Tavorin's outermost loop.
#pragma once

namespace tavorin {

// Fills the pit's screen box (143,28)-(252,174) with colour 0.
void clear_pit_box();
// Every cell 0, the wall marks included (New).
void reset_grid();
// Rows 0..21 of columns 1..10 become 0; the wall marks stay (Clear pit).
void clear_pit();
// Rows 2..21 get blocks in columns 1..9 and an empty column 10, row 1 is
// emptied, and the pit is redrawn (Fill pit).
void fill_pit();
// Every non-zero cell of the visible interior, on a pit already cleared.
void draw_pit_blocks();

// Runs until F10.
void run_pit_editor();

}  // namespace tavorin
