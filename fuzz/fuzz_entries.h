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
#include <string_view>

namespace fuzz {

using Input = std::span<const std::byte>;
using Failure = std::optional<std::string>;

struct Entry {
    const char* name;  // the target's name and its corpus folder fuzz/corpus/<name>/
    Failure (*run)(Input input);
};

// Two groups, in a fixed order each, so that a target links only what its
// reader needs: the file formats and the companion tool's converters, which
// know nothing of the emulated PC (drevin_fuzz_files), and the readers that
// run on it (drevin_fuzz_pc).
std::span<const Entry> file_entries();
std::span<const Entry> pc_entries();
// The page's upload and share-link rules, built natively (drevin_fuzz_web).
std::span<const Entry> web_entries();

// The entry of that name in the group, or nullptr.
inline const Entry* find_entry(std::span<const Entry> group, std::string_view name) {
    for (const Entry& entry : group) {
        if (name == entry.name) return &entry;
    }
    return nullptr;
}

}  // namespace fuzz
