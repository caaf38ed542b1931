// Kolvane, the palette editor.
#pragma once

namespace kolvane {

// The program's main routine: start-up, title, the main loop until Quit.
void main_routine();

}  // namespace kolvane
