// The font file DREVIN.FNT: an image file whose 12288 data bytes are the
// glyph table's 6144 cells, little-endian signed 16-bit, in table order.
// Pure bytes, no platform.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "formats/glyph_table.h"

namespace formats {

constexpr std::size_t kFontDataSize = 2 * formats::kGlyphCells;  // 12288
constexpr std::size_t kFontFileSize = kFontDataSize + 7;         // 12295

std::vector<std::byte> encode_font_file(const formats::GlyphTable& table);
// Cells from the data bytes in order; cells the bytes do not reach stay.
void glyph_table_from_bytes(std::span<const std::byte> data, formats::GlyphTable& table);
// Nothing when the file is shorter than its header says.
std::optional<formats::GlyphTable> decode_font_file(std::span<const std::byte> file);

}  // namespace formats
