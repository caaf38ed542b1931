// Tavorin's list of the files a pattern matches: 250 slots numbered 1..250
// (index 0 unused), each a fixed 14-character text; a fresh slot is 14 zero
// characters, a stored name is padded with spaces. At most 249 names.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavorin {

constexpr int kTavorinSlots = 250;
constexpr int kTavorinMaxNames = 249;
using TavorinSlots = std::array<std::string, kTavorinSlots + 1>;
TavorinSlots fresh_tavorin_slots();
int16_t list_files_tavorin(std::string_view pattern, TavorinSlots& slots);

}  // namespace tavorin
