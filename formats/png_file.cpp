#include "formats/png_file.h"

#include <algorithm>
#include <cstdlib>

#include "formats/crc32.h"

namespace formats {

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

// The chunks around the deflated rows (each after its filter byte).
std::optional<std::vector<std::byte>> png_bytes(int width, int height, uint8_t colour_type,
                                                std::span<const uint8_t> palette, const std::vector<uint8_t>& rows,
                                                const PngDeflate& deflate) {
    std::vector<uint8_t> out(std::begin(kPngSignature), std::end(kPngSignature));
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, colour_type, 0, 0, 0});  // 8 bits, deflate, filter method 0, no interlace
    put_chunk(out, "IHDR", header);
    if (!palette.empty()) put_chunk(out, "PLTE", palette);
    std::optional<std::vector<uint8_t>> stream = deflate(rows, window_bits_for(rows.size()));
    if (!stream) return std::nullopt;
    narrow_stream_header(*stream, rows.size());
    for (std::size_t at = 0; at < stream->size(); at += kIdatBytes)
        put_chunk(out, "IDAT", std::span(*stream).subspan(at, std::min(kIdatBytes, stream->size() - at)));
    put_chunk(out, "IEND", {});
    const auto* bytes = reinterpret_cast<const std::byte*>(out.data());
    return std::vector<std::byte>(bytes, bytes + out.size());
}

// How far a filtered byte is from 0, counted as a signed byte: libpng's
// measure of how well a row will deflate.
std::size_t distance(uint8_t v) { return v < 128 ? v : 256 - v; }

uint8_t paeth(uint8_t a, uint8_t b, uint8_t c) {
    const int p = b - c;
    const int q = a - c;
    const int pa = std::abs(p);
    const int pb = std::abs(q);
    const int pc = std::abs(p + q);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// One row filtered each way libpng tries (none, sub, up, average, Paeth),
// the one with the smallest sum of distances kept, the first on a tie.
void add_best_filtered_row(std::span<const uint8_t> row, std::span<const uint8_t> above, std::size_t bpp,
                           std::vector<uint8_t>& rows) {
    std::vector<uint8_t> best;
    std::size_t best_sum = 0;
    for (uint8_t type = 0; type < 5; ++type) {
        std::vector<uint8_t> filtered{type};
        std::size_t sum = 0;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const uint8_t left = i >= bpp ? row[i - bpp] : 0;
            const uint8_t up = above[i];
            const uint8_t corner = i >= bpp ? above[i - bpp] : 0;
            const uint8_t predicted = type == 0   ? 0
                                      : type == 1 ? left
                                      : type == 2 ? up
                                      : type == 3 ? static_cast<uint8_t>((left + up) / 2)
                                                  : paeth(left, up, corner);
            const auto v = static_cast<uint8_t>(row[i] - predicted);
            filtered.push_back(v);
            sum += distance(v);
        }
        if (best.empty() || sum < best_sum) {
            best = std::move(filtered);
            best_sum = sum;
        }
    }
    rows.insert(rows.end(), best.begin(), best.end());
}

}  // namespace

uint32_t png_crc(std::span<const uint8_t> type_and_data) { return crc32(type_and_data); }

std::optional<std::vector<std::byte>> encode_indexed_png(int width, int height, std::span<const uint8_t> pixels,
                                                         std::span<const PngColour> palette,
                                                         const PngDeflate& deflate) {
    std::vector<uint8_t> colours;
    for (const PngColour& c : palette) colours.insert(colours.end(), {c.red, c.green, c.blue});
    // Each row after its filter byte, 0: none, as libpng leaves a paletted
    // picture.
    const auto row_bytes = static_cast<std::size_t>(width);
    std::vector<uint8_t> rows;
    rows.reserve((row_bytes + 1) * static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        rows.push_back(0);
        const auto row = pixels.subspan(y * row_bytes, row_bytes);
        rows.insert(rows.end(), row.begin(), row.end());
    }
    return png_bytes(width, height, 3, colours, rows, deflate);
}

std::optional<std::vector<std::byte>> encode_rgba_png(int width, int height, std::span<const uint8_t> pixels,
                                                      const PngDeflate& deflate) {
    constexpr std::size_t kBytesPerPixel = 4;
    const std::size_t row_bytes = static_cast<std::size_t>(width) * kBytesPerPixel;
    std::vector<uint8_t> rows;
    rows.reserve((row_bytes + 1) * static_cast<std::size_t>(height));
    const std::vector<uint8_t> nothing_above(row_bytes, 0);
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        const auto above =
            y == 0 ? std::span<const uint8_t>(nothing_above) : pixels.subspan((y - 1) * row_bytes, row_bytes);
        add_best_filtered_row(pixels.subspan(y * row_bytes, row_bytes), above, kBytesPerPixel, rows);
    }
    return png_bytes(width, height, 6, {}, rows, deflate);
}

}  // namespace formats
