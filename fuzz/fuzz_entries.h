// What every fuzz target does with one input, kept apart from libFuzzer so
// the regression test can replay the saved inputs through the same code.
// Each entry feeds the bytes to one reader and checks what must hold for any
// input; a broken promise comes back as a message (the fuzz target aborts on
// it, the replay test reports it). A crash is a crash in both.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace fuzz {

using Input = std::span<const std::byte>;
using Failure = std::optional<std::string>;

struct Entry {
    const char* name;  // the target's name and its corpus folder fuzz/corpus/<name>/
    Failure (*run)(Input input);
};

// Every target, in a fixed order.
std::span<const Entry> entries();
// The entry of that name, or nullptr.
const Entry* find_entry(std::string_view name);

}  // namespace fuzz
