// The browser's keys as the PC's: each physical key (KeyboardEvent.code) is
// the PC key at its place, and the BIOS table (platform/pc/bios_keys.h) says
// what it gives with Shift, Ctrl, Alt and the locks, as for every host. A key
// that types a character with neither Ctrl nor Alt types the character the
// person's layout gives (KeyboardEvent.key) where code page 437 has it,
// with the scan code of the key's place, as the window does.
#pragma once

#include <optional>
#include <string_view>

#include "platform/pc/bios_keys.h"

namespace pc::web {

// Nothing for a key the PC keyboard does not have (media keys, OS keys).
std::optional<PcKey> dom_key(std::string_view code);

// What a key going down gives the BIOS buffer; nothing for a modifier, a
// dead key, a character the PC cannot show, or a combination the PC
// ignores. alt_graph: the layout's AltGr is held (its characters win).
std::optional<KeyStroke> dom_keystroke(std::string_view code, std::string_view key, KeyModifiers modifiers,
                                       bool alt_graph);

}  // namespace pc::web
