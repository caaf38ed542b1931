// Which files a game folder takes from outside (the page's uploads, a share
// link, drevin link open, a session's files put back): the one rule for
// names in every host, a name the PC can write (so "CON.sen" too, which it
// writes as a plain file), and for the kinds the programs read, the one
// size each of them has.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace formats {

// A kind of file the programs read, with the one size they take.
struct KnownFile {
    std::string_view what;  // "a scenario (.sen)"
    std::size_t size;
};

// The kind of a name (by its extension, or the name itself for the support
// files), or nothing for a file the programs do not read.
std::optional<KnownFile> known_kind(std::string_view name);

// No known kind is larger: a link's file never inflates beyond this.
constexpr std::size_t kLargestSharedFile = 12312;

// Why a name cannot be a file of the folder (not 8.3, or characters DOS
// does not take), or nothing: exactly the names the PC writes and lists.
std::optional<std::string> name_refusal(std::string_view name);

}  // namespace formats
