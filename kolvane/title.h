// Kolvane's title screen over colour bars, left with its "ok" button or a key.
#pragma once

namespace kolvane {

// Returns with the mouse pointer hidden; the caller clears the screen.
void show_title_screen();

}  // namespace kolvane
