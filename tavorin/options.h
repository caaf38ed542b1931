// Menu item 7: the game-play options, changed in place on the panel.
#pragma once

namespace tavorin {

// Level, block type and sound change at once; there is no cancel.
void options_dialog();

}  // namespace tavorin
