// The PNG paths of png_read.h for the web page, where there is no libpng
// and no zlib: the page deflates the rows with pako, a port of zlib that
// gives zlib's bytes for zlib's settings, so a picture made here is byte for
// byte the command line's. Reading needs only the chunks before the first
// IDAT.
#include <emscripten.h>

#include <cstring>
#include <span>

#include "formats/png_file.h"
#include "tools/png_image.h"

// clang-format off
// The zlib stream of `size` bytes at `data` with the settings libpng uses:
// level 6, method 8, `window_bits`, memory level 8, the default strategy.
// Returns its length; the stream is kept by the page until taken.
EM_JS(int, web_deflate, (const uint8_t* data, int size, int window_bits), {
    var out = Module.drevinDeflate(HEAPU8.subarray(data, data + size), window_bits);
    Module.drevinDeflated = out;
    return out.length;
});
EM_JS(void, web_take_deflated, (uint8_t* to), {
    HEAPU8.set(Module.drevinDeflated, to);
    Module.drevinDeflated = null;
});
// clang-format on

namespace tools {

namespace {

uint32_t get32(const std::vector<std::byte>& file, std::size_t at) {
    uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | std::to_integer<uint32_t>(file[at + i]);
    return v;
}

struct Chunk {
    std::string type;
    std::size_t data_at = 0;
    uint32_t length = 0;
};

// The chunks up to the first IDAT, their lengths and CRCs checked.
bool chunks_before_data(const std::vector<std::byte>& file, std::vector<Chunk>& chunks) {
    if (file.size() < 8 || std::memcmp(file.data(), formats::kPngSignature, 8) != 0) return false;
    std::size_t at = 8;
    while (at + 12 <= file.size()) {
        Chunk chunk;
        chunk.length = get32(file, at);
        if (chunk.length > file.size() - at - 12) return false;
        chunk.type.assign(reinterpret_cast<const char*>(file.data()) + at + 4, 4);
        chunk.data_at = at + 8;
        const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
        if (formats::png_crc(std::span(bytes + at + 4, chunk.length + 4)) != get32(file, chunk.data_at + chunk.length))
            return false;
        chunks.push_back(chunk);
        if (chunk.type == "IDAT" || chunk.type == "IEND") return chunks.front().type == "IHDR";
        at = chunk.data_at + chunk.length + 4;
    }
    return false;
}

}  // namespace

std::optional<std::vector<uint8_t>> deflate_png_rows(std::span<const uint8_t> data, int window_bits) {
    const int length = web_deflate(data.data(), static_cast<int>(data.size()), window_bits);
    std::vector<uint8_t> stream(static_cast<std::size_t>(length));
    web_take_deflated(stream.data());
    return stream;
}

bool decode_indexed_png(const std::vector<std::byte>&, IndexedImage&, std::string& error) {
    error = "pictures are not read back in the page";
    return false;
}

std::optional<std::vector<Rgb>> png_palette(const std::vector<std::byte>& file, std::string& error) {
    std::vector<Chunk> chunks;
    if (!chunks_before_data(file, chunks) || chunks.front().length != 13) {
        error = "not a readable PNG";
        return std::nullopt;
    }
    const auto colour_type = std::to_integer<int>(file[chunks.front().data_at + 9]);
    const Chunk* plte = nullptr;
    for (const Chunk& chunk : chunks)
        if (chunk.type == "PLTE") plte = &chunk;
    if (colour_type != 3 || !plte || plte->length == 0 || plte->length % 3 != 0 || plte->length > 768) {
        error = "a PNG without a palette: save it as an indexed (paletted) PNG";
        return std::nullopt;
    }
    std::vector<Rgb> palette;
    for (std::size_t at = plte->data_at; at < plte->data_at + plte->length; at += 3)
        palette.push_back({std::to_integer<uint8_t>(file[at]), std::to_integer<uint8_t>(file[at + 1]),
                           std::to_integer<uint8_t>(file[at + 2])});
    return palette;
}

}  // namespace tools
