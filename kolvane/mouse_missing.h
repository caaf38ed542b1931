// What Kolvane shows when no mouse driver answers.
#pragma once

namespace kolvane {

// The message in the EGA mode, then after a key the game's mode-restoring
// program in Kolvane's place: never returns.
[[noreturn]] void show_mouse_missing_screen();

}  // namespace kolvane
