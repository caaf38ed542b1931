// What the entries that run on the emulated PC share.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "fuzz/fuzz_entries.h"

namespace fuzz {

// Runs the code on a fresh machine (a virtual clock, no sound, the fatal
// report's key pressed at once) in the folder, and gives the status the
// program ended with, or nothing when the code returned.
std::optional<int> run_on_machine(const std::filesystem::path& folder, const std::function<void()>& code);

Failure dos_names(Input input);
Failure dos_listing(Input input);

}  // namespace fuzz
