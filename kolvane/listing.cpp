#include "kolvane/listing.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "shared/listing.h"

namespace kolvane {

namespace {

constexpr std::string_view kKolvanePattern = "*.pal";

}  // namespace

int16_t list_files_kolvane(int maximum, FileNameList& list) {
    // Never past the list, whatever the caller asks for.
    int limit = std::min(maximum, kKolvaneListSize);
    return shared::list_matches(kKolvanePattern, limit,
                                [&](int16_t k, std::string name) { list[k] = std::move(name); });
}

}  // namespace kolvane
