/*
 * Converts the glyph table to and from an image file's data, two bytes per cell in table order.
 */
#include "shared/formats/font_file.h"

#include <algorithm>

#include "shared/formats/image_file.h"

namespace shared::formats {

std::vector<std::byte> encode_font_file(const GlyphTable& table) {
    std::vector<std::byte> data(kFontDataSize);
    for (std::size_t i = 0; i < table.size(); ++i) put_int16(data, 2 * i, table[i]);
    return encode_image_file(data);
}

// Fills only the cells the data covers: an odd last byte or surplus data is ignored, and cells
// beyond short data keep their values.
void glyph_table_from_bytes(std::span<const std::byte> data, GlyphTable& table) {
    std::size_t cells = std::min(data.size() / 2, table.size());
    for (std::size_t i = 0; i < cells; ++i) table[i] = get_int16(data, 2 * i);
}

std::optional<GlyphTable> decode_font_file(std::span<const std::byte> file) {
    auto data = image_file_data(file);
    if (!data) return std::nullopt;
    GlyphTable table{};
    glyph_table_from_bytes(*data, table);
    return table;
}

}  // namespace shared::formats
