#include "formats/png_file.h"

#include <algorithm>

namespace shared::formats {

namespace {

constexpr std::size_t kIdatBytes = 8192;  // libpng's buffer: an IDAT each time it fills

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void put_chunk(std::vector<uint8_t>& out, const char* type, std::span<const uint8_t> data) {
    put32(out, static_cast<uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, png_crc(std::span(out).subspan(start)));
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

// libpng then marks the stream with the smallest window that covers the
// rows (the window they were deflated with may be larger): the stream's
// first byte says it, the second keeps the header's check.
void narrow_stream_header(std::vector<uint8_t>& stream, std::size_t data_size) {
    if (data_size > 16384 || stream.size() < 2) return;
    unsigned cmf = stream[0];
    if ((cmf & 0x0F) != 8 || (cmf & 0xF0) > 0x70) return;
    unsigned cinfo = cmf >> 4;
    unsigned half_window = 1U << (cinfo + 7);
    if (data_size > half_window) return;
    do {
        half_window >>= 1;
        --cinfo;
    } while (cinfo > 0 && data_size <= half_window);
    cmf = (cmf & 0x0F) | (cinfo << 4);
    stream[0] = static_cast<uint8_t>(cmf);
    unsigned flags = stream[1] & 0xE0U;
    flags += 0x1F - ((cmf << 8) + flags) % 0x1F;
    stream[1] = static_cast<uint8_t>(flags);
}

}  // namespace

uint32_t png_crc(std::span<const uint8_t> type_and_data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : type_and_data) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

std::optional<std::vector<std::byte>> encode_indexed_png(int width, int height, std::span<const uint8_t> pixels,
                                                         std::span<const PngColour> palette,
                                                         const PngDeflate& deflate) {
    std::vector<uint8_t> out(std::begin(kPngSignature), std::end(kPngSignature));
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, palette, deflate, no filter method, no interlace
    put_chunk(out, "IHDR", header);
    std::vector<uint8_t> colours;
    for (const PngColour& c : palette) colours.insert(colours.end(), {c.red, c.green, c.blue});
    put_chunk(out, "PLTE", colours);
    // Each row after its filter byte, 0: none.
    const auto row_bytes = static_cast<std::size_t>(width);
    std::vector<uint8_t> rows;
    rows.reserve((row_bytes + 1) * static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        rows.push_back(0);
        const auto row = pixels.subspan(y * row_bytes, row_bytes);
        rows.insert(rows.end(), row.begin(), row.end());
    }
    std::optional<std::vector<uint8_t>> stream = deflate(rows, window_bits_for(rows.size()));
    if (!stream) return std::nullopt;
    narrow_stream_header(*stream, rows.size());
    for (std::size_t at = 0; at < stream->size(); at += kIdatBytes)
        put_chunk(out, "IDAT", std::span(*stream).subspan(at, std::min(kIdatBytes, stream->size() - at)));
    put_chunk(out, "IEND", {});
    const auto* bytes = reinterpret_cast<const std::byte*>(out.data());
    return std::vector<std::byte>(bytes, bytes + out.size());
}

}  // namespace shared::formats
