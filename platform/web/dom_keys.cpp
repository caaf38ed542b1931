#include "platform/web/dom_keys.h"

#include <array>
#include <cctype>
#include <utility>

#include "formats/code_page_437.h"

namespace pc::web {

namespace {

struct Named {
    std::string_view code;
    PcKey key;
};

// The US 101/102-key layout by position; the letters and digits follow below.
constexpr Named kKeys[] = {
    {"Escape", {0x01}},
    {"Minus", {0x0C}},
    {"Equal", {0x0D}},
    {"Backspace", {0x0E}},
    {"Tab", {0x0F}},
    {"BracketLeft", {0x1A}},
    {"BracketRight", {0x1B}},
    {"Enter", {0x1C}},
    {"ControlLeft", {0x1D}},
    {"ControlRight", {0x1D, true}},
    {"Semicolon", {0x27}},
    {"Quote", {0x28}},
    {"Backquote", {0x29}},
    {"ShiftLeft", {0x2A}},
    {"Backslash", {0x2B}},
    {"Comma", {0x33}},
    {"Period", {0x34}},
    {"Slash", {0x35}},
    {"ShiftRight", {0x36}},
    {"NumpadMultiply", {0x37}},
    {"AltLeft", {0x38}},
    {"AltRight", {0x38, true}},
    {"Space", {0x39}},
    {"CapsLock", {0x3A}},
    {"NumLock", {0x45}},
    {"ScrollLock", {0x46}},
    {"Numpad7", {0x47}},
    {"Numpad8", {0x48}},
    {"Numpad9", {0x49}},
    {"NumpadSubtract", {0x4A}},
    {"Numpad4", {0x4B}},
    {"Numpad5", {0x4C}},
    {"Numpad6", {0x4D}},
    {"NumpadAdd", {0x4E}},
    {"Numpad1", {0x4F}},
    {"Numpad2", {0x50}},
    {"Numpad3", {0x51}},
    {"Numpad0", {0x52}},
    {"NumpadDecimal", {0x53}},
    {"IntlBackslash", {0x56}},
    {"F11", {0x57}},
    {"F12", {0x58}},
    {"NumpadEnter", {0x1C, true}},
    {"NumpadDivide", {0x35, true}},
    {"Home", {0x47, true}},
    {"ArrowUp", {0x48, true}},
    {"PageUp", {0x49, true}},
    {"ArrowLeft", {0x4B, true}},
    {"ArrowRight", {0x4D, true}},
    {"End", {0x4F, true}},
    {"ArrowDown", {0x50, true}},
    {"PageDown", {0x51, true}},
    {"Insert", {0x52, true}},
    {"Delete", {0x53, true}},
};

// The letter rows as the keyboard has them, from their first scan code.
constexpr std::pair<std::string_view, uint8_t> kLetterRows[] = {
    {"QWERTYUIOP", 0x10}, {"ASDFGHJKL", 0x1E}, {"ZXCVBNM", 0x2C}};

// A key of the typing block (not the keypad), whose character the layout
// decides.
bool typing_key(PcKey key) {
    if (key.grey) return false;
    return key.scan != scan::kKeypadStar && (key.scan < scan::kHome || key.scan > scan::kDel);
}

bool printable(KeyStroke stroke) { return stroke.ascii >= 0x20 && stroke.ascii < 0x7F; }

// The one character a key's name stands for ("a", "é", " "); nothing for a
// named key ("Enter", "Dead", "Unidentified").
std::optional<char32_t> single_character(std::string_view utf8) {
    if (utf8.empty()) return std::nullopt;
    const auto lead = static_cast<uint8_t>(utf8[0]);
    const size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : lead >> 3 == 30 ? 4 : 0;
    if (length == 0 || utf8.size() != length) return std::nullopt;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(utf8[i]);
        if (next >> 6 != 2) return std::nullopt;
        c = c << 6 | (next & 0x3F);
    }
    return c;
}

}  // namespace

std::optional<KeyStroke> dom_keystroke(std::string_view code, std::string_view key, KeyModifiers modifiers,
                                       bool alt_graph) {
    const std::optional<PcKey> place = dom_key(code);
    const std::optional<char32_t> character = single_character(key);
    if (alt_graph) modifiers.ctrl = modifiers.alt = false;  // Windows reports AltGr as Ctrl+Alt
    if (modifiers.ctrl || modifiers.alt) {
        if (!place) return std::nullopt;
        // Ctrl+Z is the Z the layout shows, wherever that key lies.
        PcKey chosen = *place;
        if (character && *character < 0x80 && std::isalpha(static_cast<int>(*character))) {
            const auto lower = static_cast<uint8_t>(std::tolower(static_cast<int>(*character)));
            if (auto letter = us_key_for_character(lower)) chosen = letter->key;
        }
        return bios_keystroke(chosen, modifiers);
    }
    const std::optional<KeyStroke> plain = place ? bios_keystroke(*place, modifiers) : std::nullopt;
    if (place && !plain) return std::nullopt;  // a modifier or lock key
    if (!place || (typing_key(*place) && printable(*plain))) {
        // The layout's character, or nothing (a dead key, a character the
        // PC cannot show); AltGr with no character is the PC's Alt.
        const std::optional<uint8_t> byte = character ? formats::code_page_437_byte(*character) : std::nullopt;
        if (byte) {
            const std::optional<TypedKey> us = us_key_for_character(*byte);
            const uint8_t scan = place ? place->scan : us && !us->ctrl ? us->key.scan : uint8_t{0};
            return KeyStroke{*byte, scan};
        }
        if (alt_graph && place) {
            modifiers.alt = true;
            return bios_keystroke(*place, modifiers);
        }
        return std::nullopt;
    }
    return plain;
}

std::optional<PcKey> dom_key(std::string_view code) {
    for (const Named& named : kKeys) {
        if (named.code == code) return named.key;
    }
    if (code.size() == 4 && code.substr(0, 3) == "Key") {
        for (const auto& [row, first] : kLetterRows) {
            const size_t at = row.find(code[3]);
            if (at != std::string_view::npos) return PcKey{static_cast<uint8_t>(first + at)};
        }
    }
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
        // 1..9 then 0, from scan code 2.
        const int digit = code[5] - '0';
        return PcKey{static_cast<uint8_t>(digit == 0 ? 0x0B : 0x01 + digit)};
    }
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
        int number = 0;
        for (char c : code.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            number = number * 10 + (c - '0');
        }
        if (number >= 1 && number <= 10) return PcKey{static_cast<uint8_t>(scan::kF1 + number - 1)};
    }
    return std::nullopt;
}

}  // namespace pc::web
