// Kolvane's list of its palette files: texts numbered 1..500 (index 0
// unused), no trailing spaces; the pattern is always "*.pal".
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kolvane {

constexpr int kKolvaneListSize = 500;
using FileNameList = std::array<std::string, kKolvaneListSize + 1>;
int16_t list_files_kolvane(int maximum, FileNameList& list);

}  // namespace kolvane
