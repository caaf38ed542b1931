// The file entries; the PC entries are listed with their readers.
#include "fuzz/fuzz_entries.h"

#include <array>

#include "fuzz/fuzz_checks.h"

namespace fuzz {

namespace {

// The array takes its length from the initializer. Names must stay unique, because find_entry
// returns the first match and a second entry of the same name would not be reached.
constexpr std::array kEntries = {
    Entry{"scenario", &scenario_decode},
    Entry{"palette", &palette_decode},
    Entry{"font", &font_decode},
    Entry{"pal_import", &palette_import},
    Entry{"sen_from_text", &sen_from_text},
    Entry{"sen_to_text", &sen_to_text},
    Entry{"fnt_from_text", &fnt_from_text},
    Entry{"fnt_to_text", &fnt_to_text},
    Entry{"sen_check", &sen_check},
    Entry{"pal_check", &pal_check},
    Entry{"sen_render", &sen_render},
    Entry{"session_journal", &session_journal},
    Entry{"backup_names", &backup_names},
    Entry{"backup_listing", &backup_listing},
};

}  // namespace

// The span points into static storage, so entries found through it stay valid.
std::span<const Entry> file_entries() { return kEntries; }

}  // namespace fuzz
