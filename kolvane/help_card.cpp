/*
 * Holds the fixed help text for Kolvane's controls and hands it out as a view, without copying.
 */
#include <array>

#include "kolvane/kolvane.h"

namespace kolvane {

namespace {
// Continuation lines begin with twelve blanks to align with the second column.
constexpr std::array<std::string_view, 9> kHelpCard = {
    "Kolvane",
    "Left click  pick a colour or move a",
    "            slider; hold to repeat",
    "Right click open the menu (or a click",
    "            right of the swatches)",
    "Menu        point at a row, click",
    "Swap, Same  click two colours",
    "Quit        in the menu ends Kolvane",
    "Keys count only in the dialogs",
};
}  // namespace

std::span<const std::string_view> help_card() { return kHelpCard; }

}  // namespace kolvane
