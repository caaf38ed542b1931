// Kolvane, the palette editor.
#pragma once

#include <span>
#include <string_view>

namespace kolvane {

// The program's main routine: start-up, title, the main loop until Quit.
void main_routine();

// The program's own keys, as the interactive hosts' help card lists them
// above the host's.
std::span<const std::string_view> help_card();

}  // namespace kolvane
