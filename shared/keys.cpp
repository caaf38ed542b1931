/*
 * Turns key strings into single numbers, waiting for a key if asked.
 */
#include "shared/keys.h"

#include "platform/pc/pc.h"

namespace shared {

int key_number(std::string_view key) {
    if (key.empty()) return 0;
    // Zero then 59 gives -59, kF1; a lone zero byte falls through to 0.
    if (key.size() == 2 && key[0] == '\0') return -static_cast<unsigned char>(key[1]);
    return static_cast<unsigned char>(key[0]);
}

int wait_key_number() {
    for (;;) {
        std::string key = pc::read_key();
        if (!key.empty()) return key_number(key);
    }
}

}  // namespace shared
