/*
 * Adapts the shared file listing to Tavorin's fixed-width slots.
 */
#include "tavorin/listing.h"

#include "shared/listing.h"

namespace tavorin {

namespace {

constexpr std::size_t kTavorinSlotLength = 14;

}  // namespace

TavorinSlots fresh_tavorin_slots() {
    TavorinSlots slots;
    slots.fill(std::string(kTavorinSlotLength, '\0'));
    return slots;
}

int16_t list_files_tavorin(std::string_view pattern, TavorinSlots& slots) {
    return shared::list_matches(pattern, kTavorinMaxNames, [&](int16_t k, std::string name) {
        // Pads or cuts to 14 characters: "A.SEN" gains nine spaces, and a longer name loses its
        // end.
        name.resize(kTavorinSlotLength, ' ');
        slots[k] = name;
    });
}

}  // namespace tavorin
