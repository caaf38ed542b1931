/*
 * Enlarges paletted pictures and turns them into the bytes of a PNG file. encode_png refuses a
 * picture it cannot draw, copies the palette into the encoder's colour type and passes
 * deflate_png_rows along as the compressor.
 */
#include "tools/png_image.h"

#include "formats/png_file.h"

namespace tools {

IndexedImage scaled(const IndexedImage& image, int factor) {
    IndexedImage out(image.width * factor, image.height * factor);
    out.palette = image.palette;
    // Integer division finds the source pixel: with factor 2, output columns 4 and 5 read column
    // 2.
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.at(x, y) = image.at(x / factor, y / factor);
    return out;
}

std::vector<std::byte> encode_png(const IndexedImage& image, std::string& error) {
    if (image.palette.empty() || image.palette.size() > 256 || image.width <= 0 || image.height <= 0) {
        error = "nothing to draw";
        return {};
    }
    std::vector<formats::PngColour> colours;
    for (const Rgb& c : image.palette) colours.push_back({c.red, c.green, c.blue});
    auto png = formats::encode_indexed_png(image.width, image.height, image.pixels, colours, deflate_png_rows);
    if (!png) {
        error = "the PNG could not be made";
        return {};
    }
    return std::move(*png);
}

}  // namespace tools
