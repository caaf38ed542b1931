// Saving and opening the scenario file of the editor state, through the
// platform's files, in the layout of shared/formats/scenario.h.
#pragma once

#include <string>
#include <string_view>

namespace tavorin {

// A name from the file chooser ends in spaces; they are not part of it.
std::string file_name_without_spaces(std::string_view name);

// Writes grid, header, filler and the default score rows over the named
// file in place (bytes past 1092 of an existing file stay), creating it when
// it is missing. The platform commits the file completely or not at all.
void write_scenario_file(std::string_view name);

// Reads grid and header into the editor state; bytes missing from a short
// file count as 0. Nothing in the file is checked.
void read_scenario_file(std::string_view name);

}  // namespace tavorin
