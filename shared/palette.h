// Palette files (876-byte image files of entries 0..144) and the palette
// table both programs load them into.
#pragma once

#include <string>
#include <string_view>

#include "formats/palette_table.h"

namespace shared {

extern formats::PaletteTable palette_table;

// The file's payload into the table from entry 0 on.
void load_palette_file(std::string_view name);
// DAC index 0, then entries 0..144.
void write_registers_0_144();
// DAC index 1, then entries 1..144; register 0 untouched.
void apply_palette();
// DAC read index 1, registers 1..144 into entries 1..144.
void capture_palette();
// The interface colours both programs set once at start-up in registers
// 200..208: (40,0,0), (0,40,0), (0,0,40), (40,40,40), (30,30,30),
// (20,20,20), (0,40,40), (20,0,0) and (0,0,20); the dialogs draw with them.
void set_interface_colours();

// The table's palette file, the same 876 bytes as formats::encode_palette_file
// gives, through the PC's image-file service.
void save_palette_file(std::string_view name);

}  // namespace shared
