// The palette table both programs load palette files into, and the sizes of
// those files. Pure data, no platform: the companion tool shares it.
#pragma once

#include <array>
#include <cstdint>

namespace formats {

struct PaletteEntry {
    int16_t red = 0, green = 0, blue = 0;  // 0..63
};
// 257 entries, one block of 1542 bytes; only 0..144 are used.
using PaletteTable = std::array<PaletteEntry, 257>;

constexpr int kPaletteFileSize = 876;
constexpr int kPaletteLength = 869;  // payload: ends with the low byte of entry 144's blue

}  // namespace formats
