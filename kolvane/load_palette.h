// Kolvane's way of loading a palette file by name.
#pragma once

#include <string>

namespace kolvane {

// A missing or empty file becomes "SYSTEM.PAL" taken from the hardware (the
// name variable changes); otherwise the name is printed at text row 1 and
// the file loaded and written to registers 0..144.
void load_palette(std::string& name);

}  // namespace kolvane
