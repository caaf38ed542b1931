/*
 * Deflates a whole buffer in one call, with the two public functions differing only in the
 * strategy they pass on. A failed setup or an unfinished stream gives nothing.
 */
#include "formats/zlib_deflate.h"

#include <zlib.h>

namespace formats {

namespace {

std::optional<std::vector<uint8_t>> deflate_with(std::span<const uint8_t> data, int window_bits, int strategy) {
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, window_bits, 8, strategy) != Z_OK) return std::nullopt;
    // deflateBound allows for the worst case under these settings, so a single Z_FINISH call has
    // room to complete.
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());  // zlib's input is never written
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    // Comes before the result check so zlib's state is freed on failure too.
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

}  // namespace formats
