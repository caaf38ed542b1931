// Kolvane's file chooser: a mouse list with ok, up, down and cancel buttons.
#pragma once

#include <cstdint>

#include "kolvane/listing.h"

namespace kolvane {

// Lists "*.pal" into the caller's list (up to maximum) and gives 0 for
// cancel, otherwise top + the bar's row (may lie beyond the count).
int16_t kolvane_chooser(int maximum, FileNameList& list);

}  // namespace kolvane
