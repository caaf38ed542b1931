// Key strokes for script characters and key names (US keyboard layout).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/pc/host.h"

namespace pc::runner {

// The key stroke that types this character (a printable character or Tab),
// or nothing.
std::optional<KeyStroke> key_for_character(char c);
// The scan code of the key whose character is this code (Enter for 13,
// 'a' for 97, A with Ctrl for 1), or 0 when no key gives it.
uint8_t scan_for_code(uint8_t code);
// The key names `key` and `hold` take besides single characters ("Esc",
// "Up", "F1", ...), in the order a recording prefers them.
std::vector<std::string_view> key_names();
// The name of a key for "key", or nothing: "Esc", "F1", "a", ...
std::optional<KeyStroke> key_by_name(std::string_view name);

}  // namespace pc::runner
