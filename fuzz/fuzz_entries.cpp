#include "fuzz/fuzz_entries.h"

#include <array>
#include <string_view>

#include "fuzz/fuzz_checks.h"

namespace fuzz {

namespace {

constexpr std::array kEntries = {
    Entry{"scenario", &scenario_decode},
    Entry{"palette", &palette_decode},
    Entry{"font", &font_decode},
    Entry{"script", &script_parse},
    Entry{"tavorin_open", &tavorin_open},
    Entry{"palette_load", &palette_load},
    Entry{"font_load", &font_load},
    Entry{"pal_import", &palette_import},
    Entry{"sen_from_text", &sen_from_text},
    Entry{"sen_to_text", &sen_to_text},
    Entry{"fnt_from_text", &fnt_from_text},
    Entry{"fnt_to_text", &fnt_to_text},
};

}  // namespace

std::span<const Entry> entries() { return kEntries; }

const Entry* find_entry(std::string_view name) {
    for (const Entry& entry : kEntries) {
        if (name == entry.name) return &entry;
    }
    return nullptr;
}

}  // namespace fuzz
