/*
 * Copies a screen rectangle into a buffer; both corners count, hence each + 1.
 */
#include "shared/chooser.h"

#include "platform/pc/pc.h"

namespace shared {

Block capture(int x1, int y1, int x2, int y2) {
    Block block(pc::block_elements(x2 - x1 + 1, y2 - y1 + 1), 0);
    pc::capture_block(x1, y1, x2, y2, block);
    return block;
}

}  // namespace shared
