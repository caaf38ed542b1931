// The menu bar at the right edge of the screen and its twelve commands.
#pragma once

namespace tavorin {

// Returns when a command other than Quit has finished; Esc and Quit end the
// program.
void run_menu();

// Item 1..12 (the menu never starts 11).
void run_command(int item);

}  // namespace tavorin
