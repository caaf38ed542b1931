// What a scenario file may hold that the editor would never have written or
// that the game may trip over: the findings of "drevin sen check".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/tool_io.h"

namespace tools {

// Size 1092; wall marks 1; cells 0 or 3 inside the pit and 0 outside it; at
// most nine blocks in a row of the editable area; level 0..9; block type
// and sound 0 or 1; a printable description. Fields the file does not reach
// are not looked at (the size finding covers them).
std::vector<Finding> check_scenario(const Bytes& file);

}  // namespace tools
