// Key numbers: the character code for a one-character key, minus the scan
// code for an extended key (two characters, the first 0). 0 when no key.
#pragma once

#include <string_view>

namespace shared {

constexpr int kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27, kSpace = 32;
constexpr int kF1 = -59, kF2 = -60, kF10 = -68;
constexpr int kHome = -71, kUp = -72, kLeft = -75, kRight = -77, kEnd = -79, kDown = -80;
constexpr int kIns = -82, kDel = -83;

int key_number(std::string_view key);
// Polls read key until one arrives and gives its key number.
int wait_key_number();

}  // namespace shared
