/*
 * Supplies the text of Tavorin's help card as a fixed table of lines.
 */
#include <array>

#include "tavorin/tavorin.h"

namespace tavorin {

namespace {
constexpr std::array<std::string_view, 10> kHelpCard = {
    "Tavorin",
    "Arrows      move the cursor",
    "Space       put or erase a block",
    "F1          the help line",
    "Esc, F2     open the menu (a letter",
    "            key opens it too)",
    "Menu        Up/Down, Enter or Space",
    "            runs; Esc ends Tavorin",
    "F10         end at once, unsaved",
    "            work lost, no question",
};
}  // namespace

// The span points into a constant array with static storage, so it stays valid for the whole run.
std::span<const std::string_view> help_card() { return kHelpCard; }

}  // namespace tavorin
