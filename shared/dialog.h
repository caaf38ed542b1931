// The dialogs' background buffer, the pulse colour, and the file-name entry
// with its overwrite confirmation.
#pragma once

#include <string>

namespace shared {

// Captures the rectangle (x1 < x2, y1 < y2) and remembers its corner; where
// the program's settings say so it then clears it to colour 0 with an
// exclusive-or draw.
void background_save(int x1, int y1, int x2, int y2);
// Draws the saved block back in copy mode and releases the buffer.
void background_restore();

// The pulse colour, register 255, behind the typing cursors: it starts at
// (60, 0, 0) and steps one red level per look at the keyboard: 1..63, then
// back to 10.
constexpr int kPulseRegister = 255;
void pulse_start();
void pulse_reset();
void pulse_step();

// Asks for a name of up to eight characters and gives back the file to
// write (an existing file of that name already deleted), or the no-save
// result: Tavorin "Untitled.sen", Kolvane ".PAL" (nothing typed) or ""
// (overwrite declined).
std::string name_entry();

}  // namespace shared
