#include "platform/runner/script_keys.h"

#include <array>
#include <cctype>
#include <string>

#include "platform/script.h"

namespace pc {
namespace {

// The keys of the main block, row by row, with the scan code of the row's
// first key; each string lists the unshifted characters, then the shifted.
struct KeyRow {
    uint8_t first_scan;
    std::string_view plain;
    std::string_view shifted;
};
constexpr std::array<KeyRow, 4> kRows = {{
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2C, "zxcvbnm,./", "ZXCVBNM<>?"},
}};
constexpr uint8_t kBackslashScan = 0x2B;

struct NamedKey {
    std::string_view name;
    KeyStroke key;
};
constexpr std::array<NamedKey, 27> kNamedKeys = {{
    {"Esc", {27, 0x01}},    {"Enter", {13, 0x1C}},  {"Space", {32, 0x39}},
    {"Backspace", {8, 0x0E}}, {"Tab", {9, 0x0F}},
    {"Up", {0, 0x48}},      {"Down", {0, 0x50}},    {"Left", {0, 0x4B}},
    {"Right", {0, 0x4D}},   {"Home", {0, 0x47}},    {"End", {0, 0x4F}},
    {"PgUp", {0, 0x49}},    {"PgDn", {0, 0x51}},    {"Ins", {0, 0x52}},
    {"Del", {0, 0x53}},
    {"F1", {0, 0x3B}},      {"F2", {0, 0x3C}},      {"F3", {0, 0x3D}},
    {"F4", {0, 0x3E}},      {"F5", {0, 0x3F}},      {"F6", {0, 0x40}},
    {"F7", {0, 0x41}},      {"F8", {0, 0x42}},      {"F9", {0, 0x43}},
    {"F10", {0, 0x44}},     {"F11", {0, 0x85}},     {"F12", {0, 0x86}},
}};

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<KeyStroke> key_for_character(char c) {
    const auto ascii = static_cast<uint8_t>(c);
    if (c == ' ') return KeyStroke{ascii, 0x39};
    if (c == '\t') return KeyStroke{ascii, 0x0F};
    if (c == '\\' || c == '|') return KeyStroke{ascii, kBackslashScan};
    for (const KeyRow& row : kRows) {
        for (std::string_view chars : {row.plain, row.shifted}) {
            if (auto at = chars.find(c); at != std::string_view::npos) {
                return KeyStroke{ascii, static_cast<uint8_t>(row.first_scan + at)};
            }
        }
    }
    return std::nullopt;
}

uint8_t scan_for_code(uint8_t code) {
    if (std::optional<KeyStroke> stroke = key_for_character(static_cast<char>(code))) return stroke->scan;
    for (const NamedKey& named : kNamedKeys) {
        if (named.key.ascii == code) return named.key.scan;
    }
    return 0;
}

// Names longer than one character match in any case ("esc", "F1", "pgdn");
// a single character is that character.
std::optional<KeyStroke> key_by_name(std::string_view name) {
    if (name.size() == 1) {
        if (name[0] == ' ' || name[0] == '\t') return std::nullopt;
        return key_for_character(name[0]);
    }
    for (const NamedKey& named : kNamedKeys) {
        if (same_name(named.name, name)) return named.key;
    }
    return std::nullopt;
}

}  // namespace pc
