// The PC's colour registers hold 6 bits a component; pictures and windows
// show 8. Each value is spread over the whole range, so 63 becomes 255 and
// 0 stays 0.
#pragma once

#include <cstdint>

namespace formats {

constexpr uint8_t widen_six_bit(int value) { return static_cast<uint8_t>(value * 4 + value / 16); }

}  // namespace formats
