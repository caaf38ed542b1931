// Tavorin, the scenario editor.
#pragma once

#include <span>
#include <string_view>

namespace tavorin {

// The program's main routine: start-up, title, the pit editor until F10.
void main_routine();

// The program's own keys, as the interactive hosts' help card lists them
// above the host's.
std::span<const std::string_view> help_card();

}  // namespace tavorin
