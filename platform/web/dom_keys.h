// The browser's physical keys (KeyboardEvent.code) as keys of the PC
// keyboard. What a key types is then the BIOS table's business
// (platform/bios_keys.h), as for every host.
#pragma once

#include <optional>
#include <string_view>

#include "platform/bios_keys.h"

namespace pc::web {

// Nothing for a key the PC keyboard does not have (media keys, OS keys).
std::optional<PcKey> dom_key(std::string_view code);

}  // namespace pc::web
