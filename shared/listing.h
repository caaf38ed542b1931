// The names of the plain files of the current directory that match a DOS
// wildcard pattern, in the directory's own order, in upper-case 8.3 form.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace shared {

// Tavorin: 250 slots numbered 1..250 (index 0 unused), each a fixed
// 14-character text; a fresh slot is 14 zero characters, a stored name is
// padded with spaces. At most 249 names.
constexpr int kTavorinSlots = 250;
constexpr int kTavorinMaxNames = 249;
using TavorinSlots = std::array<std::string, kTavorinSlots + 1>;
TavorinSlots fresh_tavorin_slots();
int16_t list_files_tavorin(std::string_view pattern, TavorinSlots& slots);

// Kolvane: texts numbered 1..500 (index 0 unused), no trailing spaces; the
// pattern is always "*.pal".
constexpr int kKolvaneListSize = 500;
using FileNameList = std::array<std::string, kKolvaneListSize + 1>;
int16_t list_files_kolvane(int maximum, FileNameList& list);

}  // namespace shared
