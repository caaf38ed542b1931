// The image-file wrapper the font and palette files come in: a 7-byte
// header (id 0xFD, segment, offset, length N, little-endian) and N bytes.
// Pure bytes, no platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/little_endian.h"

namespace formats {

constexpr std::size_t kImageHeaderSize = 7;
constexpr uint8_t kImageId = 0xFD;

// The header then the data; the data must fit the 16-bit length field.
std::vector<std::byte> encode_image_file(std::span<const std::byte> data);

// The N data bytes the header announces, or nothing when the file is shorter
// than its header says. The id byte is not tested, as the loaders never do.
std::optional<std::span<const std::byte>> image_file_data(std::span<const std::byte> file);

// The data length a header announces (`header` holds at least its 7 bytes).
std::size_t image_data_length(std::span<const std::byte> header);

}  // namespace formats
