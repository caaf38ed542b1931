// The game's standard palette, entries 0..144, kept once: Kolvane's MakeDef
// and the companion tool's DREVIN.PAL both come from here. Pure data.
#pragma once

#include <array>

#include "formats/palette_table.h"

namespace formats {

constexpr int kDefaultPaletteEntries = 145;

std::array<formats::PaletteEntry, kDefaultPaletteEntries> default_palette();

// The full 257-entry table with the default in entries 0..144, the rest 0.
formats::PaletteTable default_palette_table();

}  // namespace formats
