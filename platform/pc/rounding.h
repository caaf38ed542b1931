// A real turned into an integer: to the nearest, halves to the even
// neighbour. The one helper for it, used everywhere it applies.
#pragma once

#include <cmath>
#include <cstdint>

namespace pc {

inline int32_t round_half_even(double value) {
    return static_cast<int32_t>(std::nearbyint(value));  // default FE_TONEAREST
}

}  // namespace pc
