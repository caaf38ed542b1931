#include "formats/folder_files.h"

#include <string>

#include "formats/ascii_case.h"
#include "formats/dos_name.h"

namespace formats {

namespace {

// The characters no DOS name holds (besides spaces and control characters).
constexpr std::string_view kNameRule = "no spaces, control characters or \" * + , / : ; < = > ? [ \\ ] | in names";

bool allowed_in_name(char c) { return c == '.' || formats::is_dos_name(std::string(1, c)); }

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

}  // namespace

std::optional<KnownFile> known_kind(std::string_view name) {
    if (ends_with_ignoring_case(name, ".sen")) return KnownFile{"a scenario (.sen)", 1092};
    if (ends_with_ignoring_case(name, ".pal")) return KnownFile{"a palette (.PAL)", 876};
    if (ends_with_ignoring_case(name, ".fnt")) return KnownFile{"a font (.FNT)", 12295};
    if (same_ignoring_case(name, "pellicor.com")) return KnownFile{"the mode program pellicor.com", 12312};
    if (same_ignoring_case(name, "tolmere.dat")) return KnownFile{"the game's Tolmere.dat", 84};
    return std::nullopt;
}

// Whatever any host writes, every host takes: a name the PC can write
// (formats::is_dos_name) is a name of the folder, also one DOS would call a
// device ("CON.sen", which the emulated PC writes as a plain file). No
// name costs a person their work.
std::optional<std::string> name_refusal(std::string_view name) {
    const std::string what = quoted(name) + " is not a DOS file name (";
    for (char c : name) {
        if (!allowed_in_name(c)) return what + std::string(kNameRule) + ")";
    }
    const auto dot = name.find('.');
    const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (!is_dos_name(name) || ext.find('.') != std::string_view::npos ||
        (dot != std::string_view::npos && ext.empty())) {
        return what + "up to 8 characters, a dot and up to 3 more)";
    }
    return std::nullopt;
}

}  // namespace formats
