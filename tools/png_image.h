// Paletted pictures and their PNG form (8-bit indexed colour), used by the
// render and swatch commands.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tools {

struct Rgb {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row by row, one palette index each
    std::vector<Rgb> palette;     // 1..256 colours

    IndexedImage(int w, int h, uint8_t fill = 0) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Every pixel made a `factor` × `factor` square.
IndexedImage scaled(const IndexedImage& image, int factor);

// The PNG file's bytes, or an empty vector with `error` set.
std::vector<std::byte> encode_png(const IndexedImage& image, std::string& error);

// The build's deflate of the PNG rows (see formats/png_file.h): zlib's
// natively, the page's in the browser.
std::optional<std::vector<uint8_t>> deflate_png_rows(std::span<const uint8_t> data, int window_bits);

// A PNG read back as its size, indices and palette (8-bit indexed only);
// for the tests and for anyone checking a render.
bool decode_indexed_png(const std::vector<std::byte>& file, IndexedImage& image, std::string& error);

// The palette of an indexed PNG of any bit depth (its pixels are not read),
// or nothing with `error` set.
std::optional<std::vector<Rgb>> png_palette(const std::vector<std::byte>& file, std::string& error);

}  // namespace tools
