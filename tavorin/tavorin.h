// Tavorin, the scenario editor.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

// The program's main routine: start-up, title, the pit editor until F10.
void main_routine();

// The program's own keys, as the interactive hosts' help card lists them
// above the host's.
std::span<const std::string_view> help_card();

// A file opened for the person, as a script would (--open NAME): the names
// Open lists in the current folder, in its order, and the steps that open
// the one at this place (1, 2, ...) of that list. The program is unchanged.
std::vector<std::string> open_list();
std::string open_steps(int place);

}  // namespace tavorin
