// A real turned into an integer: to the nearest, halves to the even
// neighbour. The one helper for it, used everywhere it applies: the PC's
// reals (platform/pc/rounding.h hands it on) and drevin's palette ramps.
#pragma once

#include <cmath>
#include <cstdint>

namespace formats {

inline int32_t round_half_even(double value) {
    return static_cast<int32_t>(std::nearbyint(value));  // default FE_TONEAREST
}

}  // namespace formats
