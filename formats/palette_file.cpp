/*
 * Turns the palette table into its 1542-byte block and back, and wraps the first 869 of those
 * bytes as an image file. Saving goes from table to block, cuts the block short and puts the
 * header before it; loading takes the data behind the header and lays it over a starting table.
 * Both ways share one block layout, so an offset changed in the writer must change in the reader
 * too.
 */
#include "formats/palette_file.h"

#include <algorithm>

#include "formats/image_file.h"

namespace formats {

std::array<std::byte, kPaletteTableBytes> palette_table_bytes(const formats::PaletteTable& table) {
    std::array<std::byte, kPaletteTableBytes> bytes{};
    for (std::size_t n = 0; n < table.size(); ++n) {
        put_int16(bytes, 6 * n, table[n].red);
        put_int16(bytes, 6 * n + 2, table[n].green);
        put_int16(bytes, 6 * n + 4, table[n].blue);
    }
    return bytes;
}

void palette_table_from_bytes(std::span<const std::byte> bytes, formats::PaletteTable& table) {
    // The table's present values fill the block first, so whatever the input does not reach comes
    // back unchanged, even half a number: 869 bytes end at offset 868, the low byte of entry 144's
    // blue (6 * 144 + 4), and its high byte stays.
    auto block = palette_table_bytes(table);
    std::size_t count = std::min(bytes.size(), block.size());
    std::copy_n(bytes.begin(), count, block.begin());
    for (std::size_t n = 0; n < table.size(); ++n) {
        table[n].red = get_int16(block, 6 * n);
        table[n].green = get_int16(block, 6 * n + 2);
        table[n].blue = get_int16(block, 6 * n + 4);
    }
}

PaletteFileData palette_file_data(const formats::PaletteTable& table) {
    const auto block = palette_table_bytes(table);
    PaletteFileData data;
    std::copy_n(block.begin(), data.size(), data.begin());
    return data;
}

std::vector<std::byte> encode_palette_file(const formats::PaletteTable& table) {
    return encode_image_file(palette_file_data(table));
}

std::optional<formats::PaletteTable> decode_palette_file(std::span<const std::byte> file,
                                                         const formats::PaletteTable& start) {
    auto data = image_file_data(file);
    if (!data) return std::nullopt;
    formats::PaletteTable table = start;
    palette_table_from_bytes(*data, table);
    return table;
}

}  // namespace formats
