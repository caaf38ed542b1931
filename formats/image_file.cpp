#include <algorithm>

#include "formats/image_file.h"

#include <stdexcept>

namespace shared::formats {

void put_int16(std::span<std::byte> bytes, std::size_t at, int16_t value) {
    auto u = static_cast<uint16_t>(value);
    bytes[at] = std::byte(u & 0xFF);
    bytes[at + 1] = std::byte(u >> 8);
}

int16_t get_int16(std::span<const std::byte> bytes, std::size_t at) {
    auto low = std::to_integer<uint16_t>(bytes[at]);
    auto high = std::to_integer<uint16_t>(bytes[at + 1]);
    return static_cast<int16_t>(low | (high << 8));
}

std::vector<std::byte> encode_image_file(std::span<const std::byte> data) {
    if (data.size() > 0xFFFF) throw std::length_error("image file data longer than 65535 bytes");
    std::vector<std::byte> file(kImageHeaderSize + data.size());
    file[0] = std::byte(kImageId);
    // Segment and offset (bytes 1..4) stay 0: no loader looks at them.
    put_int16(file, 5, static_cast<int16_t>(static_cast<uint16_t>(data.size())));
    std::copy(data.begin(), data.end(), file.begin() + kImageHeaderSize);
    return file;
}

std::optional<std::span<const std::byte>> image_file_data(std::span<const std::byte> file) {
    if (file.size() < kImageHeaderSize) return std::nullopt;
    auto length = static_cast<uint16_t>(get_int16(file, 5));
    if (file.size() < kImageHeaderSize + length) return std::nullopt;
    return file.subspan(kImageHeaderSize, length);
}

}  // namespace shared::formats
