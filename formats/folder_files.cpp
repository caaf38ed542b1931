#include "formats/folder_files.h"

#include <array>
#include <cctype>

#include "formats/ascii_case.h"
#include "formats/dos_name.h"

namespace formats {

namespace {

// The characters DOS takes in a name that every browser and system can
// also spell: letters, digits and these marks.
constexpr std::string_view kNameMarks = "!#$%&'()-@^_`{}~";
constexpr std::string_view kNameRule = "only A\u2013Z, 0\u20139 and ! # $ % & ' ( ) - @ ^ _ ` { } ~ in names";

// The devices DOS opens in place of a file of the same base name.
constexpr std::array<std::string_view, 13> kDevices = {"CON",  "PRN",  "AUX",  "NUL",  "COM1",   "COM2",   "COM3",
                                                       "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$", "CONFIG$"};

bool allowed_in_name(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 128 && std::isalnum(u)) || kNameMarks.find(c) != std::string_view::npos;
}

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

std::optional<std::string> name_refusal(std::string_view name) {
    const std::string what = quoted(name) + " is not a DOS file name (";
    const auto dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    for (char c : name) {
        if (c != '.' && !allowed_in_name(c)) return what + std::string(kNameRule) + ")";
    }
    if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string_view::npos ||
        (dot != std::string_view::npos && ext.empty()) || !is_dos_name(name)) {
        return what + "up to 8 characters, a dot and up to 3 more)";
    }
    for (std::string_view device : kDevices) {
        if (same_ignoring_case(base, device)) return what + std::string(device) + " is a DOS device)";
    }
    return std::nullopt;
}

}  // namespace formats
