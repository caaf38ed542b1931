// The PC keyboard as the BIOS reads it: which character and scan code the
// keyboard interrupt puts into the buffer for each key, with no modifier,
// Shift, Ctrl or Alt, Caps Lock and Num Lock. Every host (window, web page,
// script) turns its own keys into PC keys and asks this one table.
//
// Which read the table follows: the enhanced keyboard's words as the
// extended read (INT 16h function 10h) returns them, with the E0 of the grey
// keys turned into 0 as the standard read (function 00h) gives those. So
// the codes an enhanced keyboard adds, the extended codes above 84h (F11
// and F12 in every form, Ctrl with the arrows, the keypad and Tab, Alt with
// the grey keys) and the Alt codes only an enhanced BIOS stores (Alt with
// Backspace, Enter, Esc, the brackets and the keypad's - + *), come through
// as the extended read has them, where the standard read of that BIOS
// would skip them. Neither program acts on any of them, so neither read
// makes a difference to what they do; the table keeps them so a program that
// did read them would see the keys.
//
// Beyond the table the BIOS keyboard interrupt does three things itself,
// which the machine does (host.h): Ctrl+Break empties the buffer and puts
// 0000h in it; Alt with keypad digits composes a character code, stored on
// the release of Alt; and Ctrl+PrtSc is the table's 7200h (grey 37h with
// Ctrl), while PrtSc alone prints the screen and stores nothing.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pc/host.h"

namespace pc {

// A key of the 101/102-key PC keyboard: its scan code (set 1), and for the
// grey keys that an enhanced keyboard sends with an E0 prefix (the arrows,
// Home, End, PgUp, PgDn, Ins and Del beside the keypad, keypad Enter and
// keypad /) the grey flag.
struct PcKey {
    uint8_t scan = 0;
    bool grey = false;
    bool operator==(const PcKey&) const = default;
};

struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool caps_lock = false;
    bool num_lock = false;
};

// Scan codes (set 1) of the keys hosts name on their own.
namespace scan {
constexpr uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C, kCtrl = 0x1D;
constexpr uint8_t kLeftShift = 0x2A, kRightShift = 0x36, kAlt = 0x38, kSpace = 0x39, kCapsLock = 0x3A;
constexpr uint8_t kF1 = 0x3B, kF2 = 0x3C, kF10 = 0x44, kNumLock = 0x45, kScrollLock = 0x46;
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kKeypadMinus = 0x4A, kLeft = 0x4B;
constexpr uint8_t kKeypad5 = 0x4C, kRight = 0x4D, kKeypadPlus = 0x4E, kEnd = 0x4F, kDown = 0x50;
constexpr uint8_t kPgDn = 0x51, kIns = 0x52, kDel = 0x53, kF11 = 0x57, kF12 = 0x58;
constexpr uint8_t kKeypadStar = 0x37, kSlash = 0x35, kBackslash = 0x2B, kExtraBackslash = 0x56;
constexpr uint8_t kPrintScreen = 0x37;  // grey: E0 37
}  // namespace scan

// What the BIOS buffer receives when that key goes down with those
// modifiers (Alt before Ctrl before Shift, as the BIOS tests them); nothing
// for a modifier or lock key and for a combination the BIOS ignores. An
// extended key has character 0, as the standard read gives it.
std::optional<KeyStroke> bios_keystroke(PcKey key, KeyModifiers modifiers);

// The digit of a keypad key (7 8 9 / 4 5 6 / 1 2 3 / 0, not the grey
// keys), which Alt composes into a code; nothing for any other key.
std::optional<int> keypad_digit(PcKey key);

// The key, and whether Shift (or, for a control code such as 1 or 10, Ctrl)
// is down, that types this character on a US keyboard; nothing when no key
// does. For text that reaches a host without a key press (a script's text,
// a pasted or composed character) and for a script's character codes.
struct TypedKey {
    PcKey key;
    bool shift = false;
    bool ctrl = false;
};
std::optional<TypedKey> us_key_for_character(uint8_t character);

}  // namespace pc
