// The image-file wrapper the font and palette files come in: a 7-byte
// header (id 0xFD, segment, offset, length N, little-endian) and N bytes.
// Pure bytes, no platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace shared::formats {

constexpr std::size_t kImageHeaderSize = 7;
constexpr uint8_t kImageId = 0xFD;

// The header then the data; the data must fit the 16-bit length field.
std::vector<std::byte> encode_image_file(std::span<const std::byte> data);

// The N data bytes the header announces, or nothing when the file is shorter
// than its header says. The id byte is not tested, as the loaders never do.
std::optional<std::span<const std::byte>> image_file_data(std::span<const std::byte> file);

// Little-endian 16-bit fields inside byte blocks.
void put_int16(std::span<std::byte> bytes, std::size_t at, int16_t value);
int16_t get_int16(std::span<const std::byte> bytes, std::size_t at);

}  // namespace shared::formats
