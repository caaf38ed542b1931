// What the page lets into a game folder: the same rules natively (where
// they are tested and fuzzed) and in the page (a small module of its own).
// No file system here: names and sizes only. The names and kinds a folder
// takes are formats/folder_files.h, the share links formats/share_link.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc::web {

// Any file besides the known kinds is kept up to this size.
constexpr std::uint64_t kLargestOtherFile = 1 << 20;

// Why a file of this name and size cannot go into the folder, or nothing.
std::optional<std::string> upload_refusal(std::string_view name, std::uint64_t size);

}  // namespace pc::web
