// What both file choosers use: a copy of a screen area they draw back.
#pragma once

#include <cstdint>
#include <vector>

namespace shared {

using Block = std::vector<int16_t>;

// The pixels of (x1, y1)-(x2, y2), ready for pc::draw_block.
Block capture(int x1, int y1, int x2, int y2);

}  // namespace shared
