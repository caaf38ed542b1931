// The files' 16-bit fields: signed, low byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace formats {

// Values cross through uint16_t so the shift and mask work on plain bits: -2 is 0xFFFE, stored as
// FE FF. Both functions touch at and at + 1, which must lie inside the span.
inline void put_int16(std::span<std::byte> bytes, std::size_t at, int16_t value) {
    const auto bits = static_cast<uint16_t>(value);
    bytes[at] = static_cast<std::byte>(bits & 0xFF);
    bytes[at + 1] = static_cast<std::byte>(bits >> 8);
}

inline int16_t get_int16(std::span<const std::byte> bytes, std::size_t at) {
    const auto low = std::to_integer<uint16_t>(bytes[at]);
    const auto high = std::to_integer<uint16_t>(bytes[at + 1]);
    return static_cast<int16_t>(low | (high << 8));
}

}  // namespace formats
