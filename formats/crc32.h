// The CRC-32 of zlib, PNG and zip (polynomial 0xEDB88320), the one check
// sum of the tree: PNG chunks and share links.
#pragma once

#include <cstdint>
#include <span>

namespace formats {

// The CRC of `bytes`; with `previous`, the CRC of whatever it was the CRC
// of followed by `bytes`, as zlib's crc32() continues one.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous = 0);

}  // namespace formats
