#include "shared/listing.h"

#include <utility>

#include "platform/pc/pc.h"

namespace shared {

int16_t list_matches(std::string_view pattern, int limit, const std::function<void(int16_t, std::string)>& store) {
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

}  // namespace shared
