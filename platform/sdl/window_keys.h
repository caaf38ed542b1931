// How host keys become PC keys: special keys by their PC scan codes (ascii 0
// + scan for the extended ones), printable characters as the host's layout
// types them, with the scan code of the physical key that typed them.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace pc::window {

// Esc, Enter, Tab, Backspace, the arrows, F1-F12, Home, End, PgUp, PgDn,
// Ins and Del, and the keypad's own keys when Num Lock is off (keypad digits
// with Num Lock on type characters instead). Nothing for any other key.
std::optional<KeyStroke> special_key(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t modifiers);

// The PC scan code (set 1) of the key at that position; 0 when the PC
// keyboard has no such key.
uint8_t pc_scan_code(SDL_Scancode scancode);

// The scan code of the key that types this character on a US keyboard;
// 0 when none does. For text that arrives without a key press.
uint8_t us_scan_code(uint8_t character);

// The characters of a piece of host text that the PC can type: printable
// ASCII. Anything else is dropped.
std::vector<uint8_t> typeable_characters(std::string_view utf8);

}  // namespace pc::window
