// Palette files (876-byte image files of entries 0..144) and the palette
// table both programs load them into.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace shared {

struct PaletteEntry {
    int16_t red = 0, green = 0, blue = 0;  // 0..63
};
// 257 entries, one block of 1542 bytes; only 0..144 are used.
using PaletteTable = std::array<PaletteEntry, 257>;
extern PaletteTable palette_table;

constexpr int kPaletteFileSize = 876;
constexpr int kPaletteLength = 869;  // payload: ends with the low byte of entry 144's blue

// The file's payload into the table from entry 0 on.
void load_palette_file(std::string_view name);
// DAC index 0, then entries 0..144.
void write_registers_0_144();
// DAC index 1, then entries 1..144; register 0 untouched.
void apply_palette();
// DAC read index 1, registers 1..144 into entries 1..144.
void capture_palette();
// An image file of length 869 holding the table's first 869 bytes.
void save_palette_file(std::string_view name);

// Kolvane's load routine: a missing or empty file becomes "SYSTEM.PAL" taken
// from the hardware (the name variable changes); otherwise the name is
// printed at text row 1 and the file loaded and written to registers 0..144.
void kolvane_load_palette(std::string& name);

}  // namespace shared
