#include "formats/font_file.h"

#include <algorithm>

#include "formats/image_file.h"

namespace formats {

std::vector<std::byte> encode_font_file(const formats::GlyphTable& table) {
    std::vector<std::byte> data(kFontDataSize);
    for (std::size_t i = 0; i < table.size(); ++i) put_int16(data, 2 * i, table[i]);
    return encode_image_file(data);
}

void glyph_table_from_bytes(std::span<const std::byte> data, formats::GlyphTable& table) {
    std::size_t cells = std::min(data.size() / 2, table.size());
    for (std::size_t i = 0; i < cells; ++i) table[i] = get_int16(data, 2 * i);
    // An odd last byte is the low byte of the next cell, as a load into the
    // table's memory leaves it; the cell keeps its high byte.
    if (data.size() % 2 == 1 && cells < table.size()) {
        const auto low = std::to_integer<uint16_t>(data[2 * cells]);
        table[cells] = static_cast<int16_t>((static_cast<uint16_t>(table[cells]) & 0xFF00) | low);
    }
}

std::optional<formats::GlyphTable> decode_font_file(std::span<const std::byte> file) {
    auto data = image_file_data(file);
    if (!data) return std::nullopt;
    formats::GlyphTable table{};
    glyph_table_from_bytes(*data, table);
    return table;
}

}  // namespace formats
