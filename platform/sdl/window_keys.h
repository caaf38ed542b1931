// How host keys become PC keys: each host key is the PC key at its place,
// and the PC's own key table says what it gives with Shift, Ctrl, Alt, Caps
// Lock and Num Lock. A key that types a printable character with neither
// Ctrl nor Alt types it as the host's layout does (its text event), with
// the scan code of the key that typed it, so other layouts keep their
// characters.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/pc/bios_keys.h"
#include "platform/pc/host.h"

namespace pc::sdl {

// The PC key at that place of the host keyboard; nothing when the PC
// keyboard has no such key.
std::optional<PcKey> pc_key(SDL_Scancode scancode);

// Shift, Ctrl, Alt, the logo keys and the locks: keys on the way to a key.
bool is_modifier_key(SDL_Scancode scancode);

// Shift, Ctrl, Alt and the locks as the PC sees them. Right Alt alone is
// left out: on most layouts it is AltGr, which types characters.
KeyModifiers pc_modifiers(uint16_t sdl_modifiers);

// What a key going down gives the PC.
struct KeyDecision {
    enum class Kind {
        Stroke,   // the stroke below, now
        Text,     // the layout's text that follows; `stroke`, if any, when no text comes
        Nothing,  // a modifier or lock key, or a combination the PC ignores
    };
    Kind kind = Kind::Nothing;
    std::optional<KeyStroke> stroke;
};
KeyDecision decide_key(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t sdl_modifiers);

// The scan code of the key that types this character on a US keyboard;
// 0 when none does. For text that arrives without a key press.
uint8_t us_scan_code(uint8_t character);

// The characters of a piece of host text that the PC can type, as code
// page 437 bytes: printable ASCII and the characters the PC's upper half
// shows (é, ü, ñ, £, ...). Anything else is dropped.
std::vector<uint8_t> typeable_characters(std::string_view utf8);
std::vector<char32_t> utf8_characters(std::string_view utf8);

// Right Alt with a key typed the key's own character (its layout has no
// AltGr character there, as a US one has none anywhere): the Right Alt is
// the PC's Alt. `keycode` is what the key gives alone on the layout.
bool right_alt_gave_nothing(uint8_t character, SDL_Keycode keycode, PcKey key);

}  // namespace pc::sdl
