// The PNG rows' deflate where the build has zlib (not the web page, whose
// page deflates them).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace formats {

// A PngDeflate (see png_file.h) through zlib, for a paletted picture.
std::optional<std::vector<uint8_t>> zlib_deflate(std::span<const uint8_t> data, int window_bits);

// The same for a picture of filtered rows.
std::optional<std::vector<uint8_t>> zlib_deflate_filtered(std::span<const uint8_t> data, int window_bits);

}  // namespace formats
