/*
 * Wraps data in a 7-byte header and finds it again through the length held in bytes 5 and 6.
 */
#include "formats/image_file.h"

#include <algorithm>
#include <stdexcept>

namespace formats {

// The cast undoes the sign: a length of 40000 is stored as -25536 and would otherwise widen to a
// huge size.
std::size_t image_data_length(std::span<const std::byte> header) { return static_cast<uint16_t>(get_int16(header, 5)); }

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
    const std::size_t length = image_data_length(file);
    if (file.size() < kImageHeaderSize + length) return std::nullopt;
    // A view into the caller's bytes, valid only as long as they are; bytes past the announced
    // length are ignored.
    return file.subspan(kImageHeaderSize, length);
}

}  // namespace formats
