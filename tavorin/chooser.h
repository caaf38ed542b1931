// Tavorin's file chooser: a keyboard list with a scroll thumb.
#pragma once

#include <string>
#include <string_view>

namespace tavorin {

// Dialog at (x0, y0)-(x0+102, y0+83) listing the pattern's files. Gives the
// chosen slot's 14-character text (name and trailing spaces) or "null".
std::string tavorin_chooser(int x0, int y0, std::string_view pattern);

}  // namespace tavorin
