// The PNG paths of png_write.h for the web page, where there is no libpng:
// the chunks are laid out as libpng 1.6 lays out an 8-bit indexed picture
// (IHDR, PLTE, IDAT of up to 8192 bytes each, IEND; rows unfiltered) and
// the page deflates the rows with pako, a port of zlib that gives zlib's
// bytes for zlib's settings, so a picture made here is byte for byte the
// command line's. Reading needs only the chunks before the first IDAT.
#include <emscripten.h>

#include <cstring>
#include <span>

#include "tools/png_write.h"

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

IndexedImage scaled(const IndexedImage& image, int factor) {
    IndexedImage out(image.width * factor, image.height * factor);
    out.palette = image.palette;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.at(x, y) = image.at(x / factor, y / factor);
    return out;
}

namespace {

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr std::size_t kIdatBytes = 8192;  // libpng's buffer: an IDAT each time it fills

uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc = 0xFFFFFFFFu) {
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

uint32_t get32(const std::vector<std::byte>& file, std::size_t at) {
    uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | std::to_integer<uint32_t>(file[at + i]);
    return v;
}

void put_chunk(std::vector<uint8_t>& out, const char* type, std::span<const uint8_t> data) {
    put32(out, static_cast<uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(std::span(out).subspan(start)) ^ 0xFFFFFFFFu);
}

// libpng narrows zlib's window for small pictures (never below 9 bits).
int window_bits_for(std::size_t data_size) {
    int bits = 15;
    if (data_size <= 16384) {
        std::size_t half_window = std::size_t{1} << (bits - 1);
        while (data_size + 262 <= half_window) {
            half_window >>= 1;
            --bits;
        }
    }
    return bits == 8 ? 9 : bits;
}

struct Chunk {
    std::string type;
    std::size_t data_at = 0;
    uint32_t length = 0;
};

// The chunks up to the first IDAT, their lengths and CRCs checked.
bool chunks_before_data(const std::vector<std::byte>& file, std::vector<Chunk>& chunks) {
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) return false;
    std::size_t at = 8;
    while (at + 12 <= file.size()) {
        Chunk chunk;
        chunk.length = get32(file, at);
        if (chunk.length > file.size() - at - 12) return false;
        chunk.type.assign(reinterpret_cast<const char*>(file.data()) + at + 4, 4);
        chunk.data_at = at + 8;
        const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
        if ((crc32(std::span(bytes + at + 4, chunk.length + 4)) ^ 0xFFFFFFFFu) !=
            get32(file, chunk.data_at + chunk.length))
            return false;
        chunks.push_back(chunk);
        if (chunk.type == "IDAT" || chunk.type == "IEND") return chunks.front().type == "IHDR";
        at = chunk.data_at + chunk.length + 4;
    }
    return false;
}

}  // namespace

std::vector<std::byte> encode_png(const IndexedImage& image, std::string& error) {
    if (image.palette.empty() || image.palette.size() > 256 || image.width <= 0 || image.height <= 0) {
        error = "nothing to draw";
        return {};
    }
    std::vector<uint8_t> out(kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(image.width));
    put32(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, palette, deflate, no filter method, no interlace
    put_chunk(out, "IHDR", header);
    std::vector<uint8_t> colours;
    for (const Rgb& c : image.palette) colours.insert(colours.end(), {c.red, c.green, c.blue});
    put_chunk(out, "PLTE", colours);
    // Each row after its filter byte, 0: none.
    const auto width = static_cast<std::size_t>(image.width);
    std::vector<uint8_t> rows;
    rows.reserve((width + 1) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        rows.push_back(0);
        const uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * width;
        rows.insert(rows.end(), row, row + width);
    }
    const int length = web_deflate(rows.data(), static_cast<int>(rows.size()), window_bits_for(rows.size()));
    std::vector<uint8_t> stream(static_cast<std::size_t>(length));
    web_take_deflated(stream.data());
    for (std::size_t at = 0; at < stream.size(); at += kIdatBytes)
        put_chunk(out, "IDAT", std::span(stream).subspan(at, std::min(kIdatBytes, stream.size() - at)));
    put_chunk(out, "IEND", {});
    const auto* bytes = reinterpret_cast<const std::byte*>(out.data());
    return {bytes, bytes + out.size()};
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
