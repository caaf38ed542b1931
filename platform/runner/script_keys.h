// Key strokes for script characters and key names (US keyboard layout).
#pragma once

#include <optional>

#include "platform/host.h"

namespace pc {

// The key stroke that types this character (a printable character or Tab),
// or nothing.
std::optional<KeyStroke> key_for_character(char c);
// The scan code of the key whose character is this code (Enter for 13,
// 'a' for 97, A with Ctrl for 1), or 0 when no key gives it.
uint8_t scan_for_code(uint8_t code);

}  // namespace pc
