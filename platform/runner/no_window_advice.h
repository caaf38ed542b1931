// What works where no window can open, for the line that says so. A
// program built in a checkout has the checkout's run script beside it,
// whose `run web` serves the page; an installed program has only its own
// command line (no page comes with it).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pc::runner {

// For a program at `executable`: inside this build's own tree, "use
// --headless with a --script, or CHECKOUT/run web for the browser";
// anywhere else, the headless command line and its man page.
std::string what_works_without_a_window(std::string_view program, const std::filesystem::path& executable);

// The same for the program that runs.
std::string what_works_without_a_window(std::string_view program);

}  // namespace pc::runner
