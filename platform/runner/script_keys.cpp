#include "platform/runner/script_keys.h"

#include <array>
#include <string>

#include "formats/ascii_case.h"
#include "platform/pc/bios_keys.h"

namespace pc::runner {
namespace {

// The keys a script names; what each gives comes from the PC's key table.
// The arrows and the editing keys are the grey ones beside the keypad.
struct NamedKey {
    std::string_view name;
    PcKey key;
};
constexpr PcKey grey(uint8_t scan) { return {scan, true}; }
constexpr PcKey main_key(uint8_t scan) { return {scan, false}; }
constexpr std::array<NamedKey, 27> kNamedKeys = {{
    {"Esc", main_key(scan::kEsc)},     {"Enter", main_key(scan::kEnter)},
    {"Space", main_key(scan::kSpace)}, {"Backspace", main_key(scan::kBackspace)},
    {"Tab", main_key(scan::kTab)},     {"Up", grey(scan::kUp)},
    {"Down", grey(scan::kDown)},       {"Left", grey(scan::kLeft)},
    {"Right", grey(scan::kRight)},     {"Home", grey(scan::kHome)},
    {"End", grey(scan::kEnd)},         {"PgUp", grey(scan::kPgUp)},
    {"PgDn", grey(scan::kPgDn)},       {"Ins", grey(scan::kIns)},
    {"Del", grey(scan::kDel)},         {"F1", main_key(scan::kF1)},
    {"F2", main_key(scan::kF1 + 1)},   {"F3", main_key(scan::kF1 + 2)},
    {"F4", main_key(scan::kF1 + 3)},   {"F5", main_key(scan::kF1 + 4)},
    {"F6", main_key(scan::kF1 + 5)},   {"F7", main_key(scan::kF1 + 6)},
    {"F8", main_key(scan::kF1 + 7)},   {"F9", main_key(scan::kF1 + 8)},
    {"F10", main_key(scan::kF10)},     {"F11", main_key(scan::kF11)},
    {"F12", main_key(scan::kF12)},
}};

}  // namespace

// A character a person can type with a key alone or with Shift.
std::optional<KeyStroke> key_for_character(char c) {
    const auto ascii = static_cast<uint8_t>(c);
    const std::optional<TypedKey> typed = us_key_for_character(ascii);
    if (!typed || typed->ctrl) return std::nullopt;
    if (ascii < 0x20 && ascii != '\t') return std::nullopt;  // Esc, Enter and Backspace go by name
    return KeyStroke{ascii, typed->key.scan};
}

uint8_t scan_for_code(uint8_t code) {
    const std::optional<TypedKey> typed = us_key_for_character(code);
    return typed ? typed->key.scan : 0;
}

// Ctrl+Break: the BIOS empties its buffer and stores the word 0000h.
constexpr std::string_view kBreak = "Break";

std::vector<std::string_view> key_names() {
    std::vector<std::string_view> names;
    for (const NamedKey& named : kNamedKeys) names.push_back(named.name);
    names.push_back(kBreak);
    return names;
}

// Names longer than one character match in any case ("esc", "F1", "pgdn");
// a single character is that character.
std::optional<KeyStroke> key_by_name(std::string_view name) {
    if (name.size() == 1) {
        if (name[0] == ' ' || name[0] == '\t') return std::nullopt;
        return key_for_character(name[0]);
    }
    for (const NamedKey& named : kNamedKeys) {
        if (formats::same_ignoring_case(named.name, name)) return bios_keystroke(named.key, {});
    }
    if (formats::same_ignoring_case(kBreak, name)) return KeyStroke{};
    return std::nullopt;
}

}  // namespace pc::runner
