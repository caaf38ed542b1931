// An 8-bit indexed PNG's bytes: the chunks laid out as libpng 1.6 lays them
// (IHDR, PLTE, IDAT of up to 8192 bytes each, IEND; rows unfiltered), the
// rows deflated by whatever zlib the build has, given as a callback. So a
// picture is byte for byte the same from every build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace shared::formats {

struct PngColour {
    uint8_t red = 0, green = 0, blue = 0;
};

// The zlib stream of `data` with libpng's settings: level 6, method 8,
// `window_bits`, memory level 8, the default strategy. Nothing when it
// could not be made.
using PngDeflate = std::function<std::optional<std::vector<uint8_t>>(std::span<const uint8_t> data, int window_bits)>;

// `pixels` row by row, one palette index each; 1 to 256 colours. Nothing
// when the deflate failed.
std::optional<std::vector<std::byte>> encode_indexed_png(int width, int height, std::span<const uint8_t> pixels,
                                                         std::span<const PngColour> palette, const PngDeflate& deflate);

constexpr uint8_t kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// A chunk's CRC over its type and data, as stored after them.
uint32_t png_crc(std::span<const uint8_t> type_and_data);

}  // namespace shared::formats
