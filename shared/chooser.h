// The file choosers: Tavorin's keyboard list with a scroll thumb, Kolvane's
// mouse list with ok, up, down and cancel buttons.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/listing.h"

namespace shared {

// Dialog at (x0, y0)-(x0+102, y0+83) listing the pattern's files. Gives the
// chosen slot's 14-character text (name and trailing spaces) or "null".
std::string tavorin_chooser(int x0, int y0, std::string_view pattern);

// Lists "*.pal" into the caller's list (up to maximum) and gives 0 for
// cancel, otherwise top + the bar's row (may lie beyond the count).
int16_t kolvane_chooser(int maximum, FileNameList& list);

}  // namespace shared
