// Kolvane's menu column and its nine commands.
#pragma once

namespace kolvane {

// Opens the menu, runs it until a command is done, and returns to the main
// loop (Quit ends the program).
void run_menu();

}  // namespace kolvane
