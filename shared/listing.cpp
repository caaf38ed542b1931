#include "shared/listing.h"

#include <algorithm>

#include "platform/pc.h"

namespace shared {

namespace {

constexpr std::size_t kTavorinSlotLength = 14;
constexpr std::string_view kKolvanePattern = "*.pal";

// Walks the matches of the pattern (plain files only, in the directory's own
// order) and hands each name to store, up to limit names; gives the count.
template <typename Store>
int16_t walk_matches(std::string_view pattern, int limit, Store store) {
    if (limit <= 0) return 0;
    // DOS keeps pointing at the work area after the search: it outlives it.
    static pc::FindArea area;
    pc::set_find_area(area);
    int16_t count = 0;
    bool found = pc::find_first(std::string(pattern) + '\0', 0);
    while (found) {
        ++count;
        store(count, area.name());
        if (count >= limit) break;
        found = pc::find_next();
    }
    return count;
}

}  // namespace

TavorinSlots fresh_tavorin_slots() {
    TavorinSlots slots;
    slots.fill(std::string(kTavorinSlotLength, '\0'));
    return slots;
}

int16_t list_files_tavorin(std::string_view pattern, TavorinSlots& slots) {
    return walk_matches(pattern, kTavorinMaxNames, [&](int16_t k, std::string name) {
        name.resize(kTavorinSlotLength, ' ');
        slots[k] = name;
    });
}

int16_t list_files_kolvane(int maximum, FileNameList& list) {
    // Never past the list, whatever the caller asks for.
    int limit = std::min(maximum, kKolvaneListSize);
    return walk_matches(kKolvanePattern, limit, [&](int16_t k, std::string name) {
        list[k] = std::move(name);
    });
}

}  // namespace shared
