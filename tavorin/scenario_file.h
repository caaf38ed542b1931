// Saving and opening the scenario file of the editor state, through the
// platform's files, in the layout of formats/scenario.h.
#pragma once

#include <string>
#include <string_view>

namespace tavorin {

// A name from the file chooser ends in spaces; they are not part of it.
std::string file_name_without_spaces(std::string_view name);

// Over: the bytes go over the named file in place, and bytes past 1092 of an
// existing file stay (Save of a titled scenario). Fresh: the file becomes
// exactly these 1092 bytes (a name just given in the name entry).
enum class ScenarioWrite { Over, Fresh };

// Writes grid, header, filler and the default score rows, creating the file
// when it is missing. The platform commits it completely or not at all.
void write_scenario_file(std::string_view name, ScenarioWrite how);

// Reads grid and header into the editor state; bytes missing from a short
// file count as 0. Nothing in the file is checked.
void read_scenario_file(std::string_view name);

}  // namespace tavorin
