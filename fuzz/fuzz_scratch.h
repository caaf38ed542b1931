// A scratch folder of this process for the entries that read files, made at
// the first use and removed at exit, and what they do in it.
#pragma once

#include <filesystem>
#include <string>

#include "fuzz/fuzz_entries.h"

namespace fuzz {

const std::filesystem::path& scratch();

// Writes the input as the file at `path`, replacing it.
void write_input(const std::filesystem::path& path, Input input);

// Empties the folder (making it when missing) and gives it back.
std::filesystem::path fresh_folder(const std::filesystem::path& folder);

}  // namespace fuzz
