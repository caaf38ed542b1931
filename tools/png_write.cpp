/*
 * Enlarges paletted pictures and carries them to and from PNG bytes in memory through libpng.
 * Writing appends to a byte vector and reading walks one with a position; the callbacks reach both
 * through libpng's io pointer. An error inside libpng jumps back to the setjmp of the function
 * that made the call, which frees the libpng structs and sets `error`. decode_indexed_png reads
 * the pixels of 8-bit pictures, while png_palette stops before the pixel data and takes other bit
 * depths too.
 */
#include "tools/png_write.h"

#include <png.h>

#include <cstring>

namespace tools {

IndexedImage scaled(const IndexedImage& image, int factor) {
    IndexedImage out(image.width * factor, image.height * factor);
    out.palette = image.palette;
    // Integer division leads each output pixel back to its source: with factor 3, columns 0 to 2
    // read column 0 and columns 3 to 5 read column 1.
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.at(x, y) = image.at(x / factor, y / factor);
    return out;
}

namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::byte>*>(png_get_io_ptr(png));
    const auto* bytes = reinterpret_cast<const std::byte*>(data);
    out->insert(out->end(), bytes, bytes + length);
}

// Memory needs no flush, but without a callback of ours libpng would use its own, which takes the
// io pointer for a C FILE.
void no_flush(png_structp) {}

struct Reader {
    const std::vector<std::byte>* file;
    std::size_t at = 0;
};

void take_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    // png_error does not return, so a short file never reaches the copy below.
    if (reader->at + length > reader->file->size()) png_error(png, "the file ends early");
    std::memcpy(data, reader->file->data() + reader->at, length);
    reader->at += length;
}

}  // namespace

std::vector<std::byte> encode_png(const IndexedImage& image, std::string& error) {
    std::vector<std::byte> out;
    // An index is one byte, so it can reach no more than 256 colours, and PNG has no pictures of
    // zero width or height.
    if (image.palette.empty() || image.palette.size() > 256 || image.width <= 0 || image.height <= 0) {
        error = "nothing to draw";
        return out;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return out;
    }
    // A failing libpng call below lands here a second time, with setjmp giving a value other than
    // 0.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "the PNG could not be made";
        return {};
    }
    png_set_write_fn(png, &out, append_bytes, no_flush);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    for (const Rgb& c : image.palette) colours.push_back({c.red, c.green, c.blue});
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_write_info(png, info);
    // At 8 bits a row is exactly `width` bytes with no padding, so row y starts at y * width.
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.pixels.data() + static_cast<std::size_t>(y) * image.width);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool decode_indexed_png(const std::vector<std::byte>& file, IndexedImage& image, std::string& error) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "not a readable PNG";
        return false;
    }
    Reader reader{&file};
    png_set_read_fn(png, &reader, take_bytes);
    png_read_info(png, info);
    // The rows are read straight into `pixels`, one byte an index; at 4 bits libpng would hand
    // over two indices packed in each byte.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "not an 8-bit indexed PNG";
        return false;
    }
    // The new image replaces what the caller passed in, so the palette is empty before the colours
    // are added.
    image = IndexedImage(static_cast<int>(png_get_image_width(png, info)),
                         static_cast<int>(png_get_image_height(png, info)));
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    for (int i = 0; i < count; ++i) image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    for (int y = 0; y < image.height; ++y)
        png_read_row(png, image.pixels.data() + static_cast<std::size_t>(y) * image.width, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

namespace {

// libpng's own handlers print to the standard error; ours only stop.
[[noreturn]] void quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quiet_warning(png_structp, png_const_charp) {}

}  // namespace

std::optional<std::vector<Rgb>> png_palette(const std::vector<std::byte>& file, std::string& error) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return std::nullopt;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "not a readable PNG";
        return std::nullopt;
    }
    Reader reader{&file};
    png_set_read_fn(png, &reader, take_bytes);
    png_read_info(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    // The colour type is asked as well because a truecolour PNG may carry a PLTE chunk too, as a
    // mere suggestion.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
        !(png_get_PLTE(png, info, &colours, &count) & PNG_INFO_PLTE)) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "a PNG without a palette: save it as an indexed (paletted) PNG";
        return std::nullopt;
    }
    // `colours` points into memory that `info` owns, so the copy has to be made before the structs
    // are destroyed.
    std::vector<Rgb> palette;
    for (int i = 0; i < count; ++i) palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    png_destroy_read_struct(&png, &info, nullptr);
    return palette;
}

}  // namespace tools
