/*
 * Counts successive short gaps between look_ends() and the next look_begins().
 */
#include "platform/runner/spin_watch.h"

namespace pc::runner {

bool SpinWatch::look_begins(double now_ms) {
    const bool close = !interrupted_ && now_ms - last_end_ms_ < kCloseMs;
    // Cleared once used, so an interrupt() voids only one gap.
    interrupted_ = false;
    if (!close)
        close_looks_ = 0;
    else if (close_looks_ < kCloseLooks)
        ++close_looks_;
    return spinning();
}

}  // namespace pc::runner
