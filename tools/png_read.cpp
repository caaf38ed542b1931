#include <png.h>

#include <cstring>

#include "formats/zlib_deflate.h"
#include "tools/png_image.h"

namespace tools {

// Pictures are written by png_image.cpp; here libpng reads them back, and
// reports an error with a longjmp back to its setjmp. Nothing with a
// destructor may lie between the two, and no exception may pass through
// libpng's frames: so everything is built before each setjmp, the setjmp
// sits in a function of plain locals, and the callbacks catch what they
// throw and report it as a libpng error.
namespace {

// libpng's own handlers print to the standard error; ours only stop.
[[noreturn]] void quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quiet_warning(png_structp, png_const_charp) {}

struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Reader() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
        info = png ? png_create_info_struct(png) : nullptr;
    }
    ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
};

struct Source {
    const std::vector<std::byte>* file;
    std::size_t at = 0;
};

void take_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (length > source->file->size() - source->at) png_error(png, "the file ends early");
    std::memcpy(data, source->file->data() + source->at, length);
    source->at += length;
}

bool read_header(const Reader& r, Source& source) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_read_fn(r.png, &source, take_bytes);
    png_read_info(r.png, r.info);
    return true;
}

bool read_rows(const Reader& r, IndexedImage& image) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    for (int y = 0; y < image.height; ++y)
        png_read_row(r.png, image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width),
                     nullptr);
    png_read_end(r.png, nullptr);
    return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> deflate_png_rows(std::span<const uint8_t> data, int window_bits) {
    return formats::zlib_deflate(data, window_bits);
}

bool decode_indexed_png(const std::vector<std::byte>& file, IndexedImage& image, std::string& error) {
    Reader reader;
    if (!reader.info) {
        error = "out of memory";
        return false;
    }
    Source source{&file};
    if (!read_header(reader, source)) {
        error = "not a readable PNG";
        return false;
    }
    if (png_get_color_type(reader.png, reader.info) != PNG_COLOR_TYPE_PALETTE ||
        png_get_bit_depth(reader.png, reader.info) != 8) {
        error = "not an 8-bit indexed PNG";
        return false;
    }
    image = IndexedImage(static_cast<int>(png_get_image_width(reader.png, reader.info)),
                         static_cast<int>(png_get_image_height(reader.png, reader.info)));
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(reader.png, reader.info, &colours, &count);
    for (int i = 0; i < count; ++i) image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    if (!read_rows(reader, image)) {
        error = "not a readable PNG";
        return false;
    }
    return true;
}

std::optional<std::vector<Rgb>> png_palette(const std::vector<std::byte>& file, std::string& error) {
    Reader reader;
    if (!reader.info) {
        error = "out of memory";
        return std::nullopt;
    }
    Source source{&file};
    if (!read_header(reader, source)) {
        error = "not a readable PNG";
        return std::nullopt;
    }
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_color_type(reader.png, reader.info) != PNG_COLOR_TYPE_PALETTE ||
        !(png_get_PLTE(reader.png, reader.info, &colours, &count) & PNG_INFO_PLTE)) {
        error = "a PNG without a palette: save it as an indexed (paletted) PNG";
        return std::nullopt;
    }
    std::vector<Rgb> palette;
    for (int i = 0; i < count; ++i) palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    return palette;
}

}  // namespace tools
