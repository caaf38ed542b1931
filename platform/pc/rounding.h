// A real turned into an integer: to the nearest, halves to the even
// neighbour, by the tree's one helper (formats/rounding.h), which the PC's
// programs call as pc::round_half_even.
#pragma once

#include <cstdint>

#include "formats/rounding.h"

namespace pc {

inline int32_t round_half_even(double value) { return formats::round_half_even(value); }

}  // namespace pc
