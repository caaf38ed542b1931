// Tavorin, the scenario editor.
#pragma once

namespace tavorin {

// The program's main routine: start-up, title, the pit editor until F10.
void main_routine();

}  // namespace tavorin
