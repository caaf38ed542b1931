// The one PNG writer against libpng, the reference every picture was once
// written with: the same bytes for small pictures (whose stream header
// libpng narrows), pictures at its window thresholds, ones whose stream
// fills several IDAT chunks, and true-colour pictures, whose rows libpng
// filters each its own way.
#include "formats/png_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "formats/dac_colour.h"
#include "formats/zlib_deflate.h"

namespace {

using formats::PngColour;

void append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::byte>*>(png_get_io_ptr(png));
    out->insert(out->end(), reinterpret_cast<std::byte*>(data), reinterpret_cast<std::byte*>(data) + length);
}
void no_flush(png_structp) {}

// libpng's own picture, row by row with its defaults: 8-bit indexed with a
// palette, else 8-bit RGBA.
std::vector<std::byte> libpng_bytes(int width, int height, const std::vector<uint8_t>& pixels,
                                    const std::vector<PngColour>& palette) {
    const bool rgba = palette.empty();
    std::vector<std::byte> out;
    std::vector<png_color> colours;
    for (const PngColour& c : palette) colours.push_back({c.red, c.green, c.blue});
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 rgba ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!rgba) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_write_info(png, info);
    const std::size_t row_bytes = static_cast<std::size_t>(width) * (rgba ? 4 : 1);
    for (int y = 0; y < height; ++y) png_write_row(png, pixels.data() + static_cast<std::size_t>(y) * row_bytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct Picture {
    const char* name;
    int width, height, colours;  // no colours: RGBA
    bool noisy;                  // random pixels: a stream of many IDATs
};

// ctest shows a row by its name, not by its bytes.
void PrintTo(const Picture& picture, std::ostream* out) { *out << picture.name; }

class PngWriter : public ::testing::TestWithParam<Picture> {};

TEST_P(PngWriter, WritesLibpngsBytes) {
    const Picture& p = GetParam();
    std::mt19937 random(7);
    const std::size_t pixel_bytes = p.colours ? 1 : 4;
    std::vector<uint8_t> pixels(static_cast<std::size_t>(p.width) * p.height * pixel_bytes);
    const auto levels = static_cast<std::size_t>(p.colours ? p.colours : 256);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Blocks of colour, some of them transparent, as an icon's art is.
        const std::size_t x = i / pixel_bytes % p.width, y = i / pixel_bytes / p.width;
        const std::size_t block = (x / 4 * 31 + y / 4 * 17 + i % pixel_bytes * 5) % levels;
        pixels[i] = static_cast<uint8_t>(p.noisy ? random() % levels : block);
    }
    std::vector<PngColour> palette;
    for (int i = 0; i < p.colours; ++i)
        palette.push_back({formats::widen_six_bit(i % 64), static_cast<uint8_t>(255 - i), 17});
    const auto made = p.colours ? formats::encode_indexed_png(p.width, p.height, pixels, palette, formats::zlib_deflate)
                                : formats::encode_rgba_png(p.width, p.height, pixels, formats::zlib_deflate_filtered);
    ASSERT_TRUE(made);
    const std::vector<std::byte> expected = libpng_bytes(p.width, p.height, pixels, palette);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(*made == expected) << made->size() << " bytes, libpng's " << expected.size();
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PngWriter,
    ::testing::Values(Picture{"OnePixel", 1, 1, 1, false}, Picture{"SmallFont", 112, 72, 2, false},
                      Picture{"JustOverEightK", 100, 82, 16, false}, Picture{"AtSixteenK", 127, 128, 145, false},
                      Picture{"JustOverSixteenK", 129, 128, 145, false}, Picture{"Screen", 320, 200, 256, false},
                      Picture{"NoisyScreen", 320, 200, 256, true}, Picture{"TallAndNarrow", 3, 900, 5, true},
                      Picture{"SmallIcon", 16, 16, 0, false}, Picture{"LargeIcon", 256, 256, 0, false},
                      Picture{"NoisyRgba", 200, 100, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DacColour, SpreadsSixBitsOverEight) {
    const int cases[][2] = {{0, 0}, {1, 4}, {16, 65}, {21, 85}, {62, 251}, {63, 255}};
    for (const auto& [six, eight] : cases) EXPECT_EQ(formats::widen_six_bit(six), eight) << six;
}

}  // namespace
