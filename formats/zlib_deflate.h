// zlib where the build has it (not the web page, which deflates and
// inflates with the browser's own): the PNG rows' deflate and the share
// links' raw DEFLATE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace formats {

// A PngDeflate (see png_file.h) through zlib, for a paletted picture.
std::optional<std::vector<uint8_t>> zlib_deflate(std::span<const uint8_t> data, int window_bits);

// The same for a picture of filtered rows.
std::optional<std::vector<uint8_t>> zlib_deflate_filtered(std::span<const uint8_t> data, int window_bits);

// A share link's payload: `data` as raw DEFLATE, as small as zlib makes it.
std::optional<std::vector<uint8_t>> zlib_deflate_raw(std::span<const uint8_t> data);

// Raw DEFLATE back to its bytes, never more than `most` of them; nothing
// when it does not inflate, would go beyond or leaves bytes after its end
// (the browser refuses those too).
std::optional<std::vector<uint8_t>> zlib_inflate_raw(std::span<const uint8_t> packed, std::size_t most);

}  // namespace formats
