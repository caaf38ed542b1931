// A PNG's bytes as libpng 1.6 writes them with its defaults: IHDR, PLTE
// for a paletted picture, IDAT of up to 8192 bytes each, IEND; a paletted
// picture's rows unfiltered, a true-colour one's filtered row by row the way
// libpng picks. The rows are deflated by whatever zlib the build has, given
// as a callback, so a picture is byte for byte the same from every build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace formats {

struct PngColour {
    uint8_t red = 0, green = 0, blue = 0;
};

// The zlib stream of `data` with libpng's settings: level 6, method 8,
// `window_bits`, memory level 8, the default strategy for a paletted
// picture (Z_FILTERED for a filtered one). Nothing when it could not be
// made.
using PngDeflate = std::function<std::optional<std::vector<uint8_t>>(std::span<const uint8_t> data, int window_bits)>;

// `pixels` row by row, one palette index each; 1 to 256 colours. Nothing
// when the deflate failed.
std::optional<std::vector<std::byte>> encode_indexed_png(int width, int height, std::span<const uint8_t> pixels,
                                                         std::span<const PngColour> palette, const PngDeflate& deflate);

// 8-bit red, green, blue and alpha, row by row.
std::optional<std::vector<std::byte>> encode_rgba_png(int width, int height, std::span<const uint8_t> pixels,
                                                      const PngDeflate& deflate);

constexpr uint8_t kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// A chunk's CRC over its type and data, as stored after them.
uint32_t png_crc(std::span<const uint8_t> type_and_data);

}  // namespace formats
