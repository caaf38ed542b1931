// Palette files: an image file of length 869 whose data are the first 869
// bytes of the palette table (entries 0..144 as red, green, blue, each
// little-endian signed 16-bit; the high byte of entry 144's blue is not
// stored). Pure bytes, no platform.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "formats/palette_table.h"

namespace formats {

constexpr std::size_t kPaletteTableBytes = 6 * 257;  // 1542

// The table as the one block of bytes it is in memory.
std::array<std::byte, kPaletteTableBytes> palette_table_bytes(const formats::PaletteTable& table);
// The bytes into the table from entry 0 on; at most the table's 1542 bytes
// are taken and whatever the bytes do not reach keeps its value.
void palette_table_from_bytes(std::span<const std::byte> bytes, formats::PaletteTable& table);

// The 869 bytes a palette file carries: the table's first 869. The image
// file's header goes before them (formats/image_file.h), here as in the
// programs' save, where the PC's image-file service writes it.
using PaletteFileData = std::array<std::byte, kPaletteLength>;
PaletteFileData palette_file_data(const formats::PaletteTable& table);

// The 876-byte file: the image file of those 869 bytes.
std::vector<std::byte> encode_palette_file(const formats::PaletteTable& table);
// The table a file loads into (starting from the given one), or nothing
// when the file is shorter than its header says.
std::optional<formats::PaletteTable> decode_palette_file(std::span<const std::byte> file,
                                                         const formats::PaletteTable& start = {});

}  // namespace formats
