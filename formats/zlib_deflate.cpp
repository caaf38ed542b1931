/*
 * Packs and unpacks byte buffers with zlib, each in one call on an output buffer sized beforehand.
 * The packing functions share one helper and differ in window, strategy and level; unpacking
 * instead bounds its output by the caller's limit. A zlib failure gives an empty optional, and a
 * stream that was set up is released whether or not the call succeeded.
 */
#include "formats/zlib_deflate.h"

#include <zlib.h>

namespace formats {

namespace {

std::optional<std::vector<uint8_t>> deflate_with(std::span<const uint8_t> data, int window_bits, int strategy,
                                                 int level = 6) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, window_bits, 8, strategy) != Z_OK) return std::nullopt;
    // The bound is asked for after deflateInit2 because it depends on the stream's settings. With
    // that much room a single Z_FINISH call can end the stream.
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());  // zlib's input is never written
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> zlib_deflate(std::span<const uint8_t> data, int window_bits) {
    return deflate_with(data, window_bits, Z_DEFAULT_STRATEGY);
}

std::optional<std::vector<uint8_t>> zlib_deflate_filtered(std::span<const uint8_t> data, int window_bits) {
    return deflate_with(data, window_bits, Z_FILTERED);
}

std::optional<std::vector<uint8_t>> zlib_deflate_raw(std::span<const uint8_t> data) {
    // Negative window bits leave out zlib's header and checksum; 15 stands for a 32 KB window.
    // zlib_inflate_raw has to use the same form.
    return deflate_with(data, -15, Z_DEFAULT_STRATEGY, Z_BEST_COMPRESSION);
}

std::optional<std::vector<uint8_t>> zlib_inflate_raw(std::span<const uint8_t> packed, std::size_t most) {
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) return std::nullopt;
    std::vector<uint8_t> out(most + 1);                  // one more: a longer stream shows
    stream.next_in = const_cast<Bytef*>(packed.data());  // zlib's input is never written
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    // With most = 1092 the buffer holds 1093 bytes: a stream of 1093 ends but exceeds the limit,
    // and a longer one runs out of room before Z_STREAM_END. Input left over means bytes after the
    // stream's end.
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0 && stream.total_out <= most;
    out.resize(stream.total_out);
    inflateEnd(&stream);
    if (!whole) return std::nullopt;
    return out;
}

}  // namespace formats
