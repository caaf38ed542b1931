#include "platform/pc/bios_keys.h"

#include <array>

namespace pc {
namespace {

// A buffer word as the BIOS stores it: scan code in the high byte,
// character in the low one; 0 where the BIOS puts nothing in the buffer.
using Word = uint16_t;
constexpr Word ch(uint8_t scan, uint8_t ascii) { return static_cast<Word>(scan << 8 | ascii); }
constexpr Word ext(uint8_t code) { return static_cast<Word>(code << 8); }

enum class Kind : uint8_t {
    Plain,   // the same with or without Caps Lock and Num Lock
    Letter,  // Caps Lock swaps its plain and shifted form
    Keypad,  // Num Lock swaps its plain and shifted form
};

struct Row {
    uint8_t scan;
    bool grey;
    Kind kind;
    Word plain, shifted, ctrl, alt;
};

constexpr Row letter(uint8_t scan, char lower) {
    const auto l = static_cast<uint8_t>(lower);
    return {scan,
            false,
            Kind::Letter,
            ch(scan, l),
            ch(scan, static_cast<uint8_t>(l - 32)),
            ch(scan, static_cast<uint8_t>(l - 96)),
            ext(scan)};
}

// The INT 16h table of the enhanced keyboard, with E0 turned into 0 as
// the standard read gives the grey keys.
constexpr Row kTable[] = {
    {0x01, false, Kind::Plain, ch(0x01, 27), ch(0x01, 27), ch(0x01, 27), ext(0x01)},
    {0x02, false, Kind::Plain, ch(0x02, '1'), ch(0x02, '!'), 0, ext(0x78)},
    {0x03, false, Kind::Plain, ch(0x03, '2'), ch(0x03, '@'), ext(0x03), ext(0x79)},
    {0x04, false, Kind::Plain, ch(0x04, '3'), ch(0x04, '#'), 0, ext(0x7A)},
    {0x05, false, Kind::Plain, ch(0x05, '4'), ch(0x05, '$'), 0, ext(0x7B)},
    {0x06, false, Kind::Plain, ch(0x06, '5'), ch(0x06, '%'), 0, ext(0x7C)},
    {0x07, false, Kind::Plain, ch(0x07, '6'), ch(0x07, '^'), ch(0x07, 0x1E), ext(0x7D)},
    {0x08, false, Kind::Plain, ch(0x08, '7'), ch(0x08, '&'), 0, ext(0x7E)},
    {0x09, false, Kind::Plain, ch(0x09, '8'), ch(0x09, '*'), 0, ext(0x7F)},
    {0x0A, false, Kind::Plain, ch(0x0A, '9'), ch(0x0A, '('), 0, ext(0x80)},
    {0x0B, false, Kind::Plain, ch(0x0B, '0'), ch(0x0B, ')'), 0, ext(0x81)},
    {0x0C, false, Kind::Plain, ch(0x0C, '-'), ch(0x0C, '_'), ch(0x0C, 0x1F), ext(0x82)},
    {0x0D, false, Kind::Plain, ch(0x0D, '='), ch(0x0D, '+'), 0, ext(0x83)},
    {0x0E, false, Kind::Plain, ch(0x0E, 8), ch(0x0E, 8), ch(0x0E, 0x7F), ext(0x0E)},
    {0x0F, false, Kind::Plain, ch(0x0F, 9), ext(0x0F), ext(0x94), ext(0xA5)},
    letter(0x10, 'q'),
    letter(0x11, 'w'),
    letter(0x12, 'e'),
    letter(0x13, 'r'),
    letter(0x14, 't'),
    letter(0x15, 'y'),
    letter(0x16, 'u'),
    letter(0x17, 'i'),
    letter(0x18, 'o'),
    letter(0x19, 'p'),
    {0x1A, false, Kind::Plain, ch(0x1A, '['), ch(0x1A, '{'), ch(0x1A, 0x1B), ext(0x1A)},
    {0x1B, false, Kind::Plain, ch(0x1B, ']'), ch(0x1B, '}'), ch(0x1B, 0x1D), ext(0x1B)},
    {0x1C, false, Kind::Plain, ch(0x1C, 13), ch(0x1C, 13), ch(0x1C, 10), ext(0x1C)},
    letter(0x1E, 'a'),
    letter(0x1F, 's'),
    letter(0x20, 'd'),
    letter(0x21, 'f'),
    letter(0x22, 'g'),
    letter(0x23, 'h'),
    letter(0x24, 'j'),
    letter(0x25, 'k'),
    letter(0x26, 'l'),
    {0x27, false, Kind::Plain, ch(0x27, ';'), ch(0x27, ':'), 0, ext(0x27)},
    {0x28, false, Kind::Plain, ch(0x28, '\''), ch(0x28, '"'), 0, ext(0x28)},
    {0x29, false, Kind::Plain, ch(0x29, '`'), ch(0x29, '~'), 0, ext(0x29)},
    {0x2B, false, Kind::Plain, ch(0x2B, '\\'), ch(0x2B, '|'), ch(0x2B, 0x1C), ext(0x2B)},
    letter(0x2C, 'z'),
    letter(0x2D, 'x'),
    letter(0x2E, 'c'),
    letter(0x2F, 'v'),
    letter(0x30, 'b'),
    letter(0x31, 'n'),
    letter(0x32, 'm'),
    {0x33, false, Kind::Plain, ch(0x33, ','), ch(0x33, '<'), 0, ext(0x33)},
    {0x34, false, Kind::Plain, ch(0x34, '.'), ch(0x34, '>'), 0, ext(0x34)},
    {0x35, false, Kind::Plain, ch(0x35, '/'), ch(0x35, '?'), 0, ext(0x35)},
    {0x37, false, Kind::Plain, ch(0x37, '*'), ch(0x37, '*'), ext(0x96), ext(0x37)},
    {0x39, false, Kind::Plain, ch(0x39, ' '), ch(0x39, ' '), ch(0x39, ' '), ch(0x39, ' ')},
    // F1..F10: plain, Shift, Ctrl, Alt each a run of ten codes.
    {0x3B, false, Kind::Plain, ext(0x3B), ext(0x54), ext(0x5E), ext(0x68)},
    {0x3C, false, Kind::Plain, ext(0x3C), ext(0x55), ext(0x5F), ext(0x69)},
    {0x3D, false, Kind::Plain, ext(0x3D), ext(0x56), ext(0x60), ext(0x6A)},
    {0x3E, false, Kind::Plain, ext(0x3E), ext(0x57), ext(0x61), ext(0x6B)},
    {0x3F, false, Kind::Plain, ext(0x3F), ext(0x58), ext(0x62), ext(0x6C)},
    {0x40, false, Kind::Plain, ext(0x40), ext(0x59), ext(0x63), ext(0x6D)},
    {0x41, false, Kind::Plain, ext(0x41), ext(0x5A), ext(0x64), ext(0x6E)},
    {0x42, false, Kind::Plain, ext(0x42), ext(0x5B), ext(0x65), ext(0x6F)},
    {0x43, false, Kind::Plain, ext(0x43), ext(0x5C), ext(0x66), ext(0x70)},
    {0x44, false, Kind::Plain, ext(0x44), ext(0x5D), ext(0x67), ext(0x71)},
    // The keypad: its plain form is the navigation key, Shift or Num Lock
    // types the digit; Alt with a digit composes a character code (not
    // given here: the BIOS puts nothing in the buffer for the digit).
    {0x47, false, Kind::Keypad, ext(0x47), ch(0x47, '7'), ext(0x77), 0},
    {0x48, false, Kind::Keypad, ext(0x48), ch(0x48, '8'), ext(0x8D), 0},
    {0x49, false, Kind::Keypad, ext(0x49), ch(0x49, '9'), ext(0x84), 0},
    {0x4A, false, Kind::Plain, ch(0x4A, '-'), ch(0x4A, '-'), ext(0x8E), ext(0x4A)},
    {0x4B, false, Kind::Keypad, ext(0x4B), ch(0x4B, '4'), ext(0x73), 0},
    {0x4C, false, Kind::Keypad, ext(0x4C), ch(0x4C, '5'), ext(0x8F), 0},
    {0x4D, false, Kind::Keypad, ext(0x4D), ch(0x4D, '6'), ext(0x74), 0},
    {0x4E, false, Kind::Plain, ch(0x4E, '+'), ch(0x4E, '+'), ext(0x90), ext(0x4E)},
    {0x4F, false, Kind::Keypad, ext(0x4F), ch(0x4F, '1'), ext(0x75), 0},
    {0x50, false, Kind::Keypad, ext(0x50), ch(0x50, '2'), ext(0x91), 0},
    {0x51, false, Kind::Keypad, ext(0x51), ch(0x51, '3'), ext(0x76), 0},
    {0x52, false, Kind::Keypad, ext(0x52), ch(0x52, '0'), ext(0x92), 0},
    {0x53, false, Kind::Keypad, ext(0x53), ch(0x53, '.'), ext(0x93), 0},
    // The 102nd key of international keyboards types what backslash does.
    {0x56, false, Kind::Plain, ch(0x56, '\\'), ch(0x56, '|'), 0, 0},
    {0x57, false, Kind::Plain, ext(0x85), ext(0x87), ext(0x89), ext(0x8B)},
    {0x58, false, Kind::Plain, ext(0x86), ext(0x88), ext(0x8A), ext(0x8C)},
    // The grey keys; keypad Enter and keypad / read as the main keys do.
    {0x1C, true, Kind::Plain, ch(0x1C, 13), ch(0x1C, 13), ch(0x1C, 10), ext(0xA6)},
    {0x35, true, Kind::Plain, ch(0x35, '/'), ch(0x35, '/'), ext(0x95), ext(0xA4)},
    {0x47, true, Kind::Plain, ext(0x47), ext(0x47), ext(0x77), ext(0x97)},
    {0x48, true, Kind::Plain, ext(0x48), ext(0x48), ext(0x8D), ext(0x98)},
    {0x49, true, Kind::Plain, ext(0x49), ext(0x49), ext(0x84), ext(0x99)},
    {0x4B, true, Kind::Plain, ext(0x4B), ext(0x4B), ext(0x73), ext(0x9B)},
    {0x4D, true, Kind::Plain, ext(0x4D), ext(0x4D), ext(0x74), ext(0x9D)},
    {0x4F, true, Kind::Plain, ext(0x4F), ext(0x4F), ext(0x75), ext(0x9F)},
    {0x50, true, Kind::Plain, ext(0x50), ext(0x50), ext(0x91), ext(0xA0)},
    {0x51, true, Kind::Plain, ext(0x51), ext(0x51), ext(0x76), ext(0xA1)},
    {0x52, true, Kind::Plain, ext(0x52), ext(0x52), ext(0x92), ext(0xA2)},
    {0x53, true, Kind::Plain, ext(0x53), ext(0x53), ext(0x93), ext(0xA3)},
    // PrtSc: alone or with Shift it prints the screen, with Alt it is SysReq;
    // only Ctrl+PrtSc stores a word.
    {0x37, true, Kind::Plain, 0, 0, ext(0x72), 0},
};

const Row* find_row(PcKey key) {
    for (const Row& row : kTable) {
        if (row.scan == key.scan && row.grey == key.grey) return &row;
    }
    return nullptr;
}

Word word_for(const Row& row, KeyModifiers m) {
    if (m.alt) return row.alt;
    if (m.ctrl) return row.ctrl;
    bool shifted = m.shift;
    if (row.kind == Kind::Letter && m.caps_lock) shifted = !shifted;
    if (row.kind == Kind::Keypad && m.num_lock) shifted = !shifted;
    return shifted ? row.shifted : row.plain;
}

// The main block's key types a character, not the keypad's.
bool main_block(const Row& row) {
    return !row.grey && row.kind != Kind::Keypad && row.scan != scan::kExtraBackslash &&
           row.scan != scan::kKeypadStar && row.scan != scan::kKeypadMinus && row.scan != scan::kKeypadPlus;
}

}  // namespace

std::optional<KeyStroke> bios_keystroke(PcKey key, KeyModifiers modifiers) {
    const Row* row = find_row(key);
    if (!row) return std::nullopt;
    const Word word = word_for(*row, modifiers);
    if (word == 0) return std::nullopt;
    return KeyStroke{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
}

std::optional<int> keypad_digit(PcKey key) {
    static constexpr std::array<int, 13> kDigits = {7, 8, 9, -1, 4, 5, 6, -1, 1, 2, 3, 0, -1};  // 47h..53h
    if (key.grey || key.scan < 0x47 || key.scan > 0x53) return std::nullopt;
    const int digit = kDigits[key.scan - 0x47];
    if (digit < 0) return std::nullopt;
    return digit;
}

// A character with or without Shift first, so Esc types 27 rather than
// Ctrl+[ and Backspace 8 rather than Ctrl+H.
std::optional<TypedKey> us_key_for_character(uint8_t character) {
    if (character == 0) return std::nullopt;
    for (const Row& row : kTable) {
        if (!main_block(row)) continue;
        if ((row.plain & 0xFF) == character) return TypedKey{{row.scan, false}, false, false};
        if ((row.shifted & 0xFF) == character) return TypedKey{{row.scan, false}, true, false};
    }
    for (const Row& row : kTable) {
        if (main_block(row) && (row.ctrl & 0xFF) == character) return TypedKey{{row.scan, false}, false, true};
    }
    return std::nullopt;
}

}  // namespace pc
