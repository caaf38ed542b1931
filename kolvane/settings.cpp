/*
 * Builds the one constant record through which the shared code learns this program's delays,
 * dialog layout and support file texts. main_routine hands it to shared::use_settings first, ahead
 * of the support file check and of any drawing. The tables above the record feed its support
 * section.
 */
#include "kolvane/settings.h"

#include <array>
#include <string_view>

namespace kolvane {

namespace {

// main_routine loads drevin.fnt only after the support file check has passed.
constexpr std::array<shared::SupportFile, 2> kSupportFiles{{
    {"drevin.fnt", 12295},
    {"pellicor.com", 12312},
}};

// The extent is fixed at nine, blank lines included: dropping an entry still compiles and leaves
// an empty view at the end, while a tenth is refused.
constexpr std::array<std::string_view, 9> kMissingLines{
    "  Sorry,  But without this file Kolvan cannot run properly.",
    "  Try reinstalling the program to replace the essential file.",
    "",
    "",
    "  If this does not prove successful, the DREVIN.IMG file may",
    "  be corrupted. Obtain a fresh copy .  ",
    " ",
    " ",
    " ",
};
constexpr std::array<std::string_view, 9> kCorruptLines{
    "  Sorry,  But without this file Kolvane cannot run properly.",
    "  Try reinstalling the program to replace the essential file.",
    "",
    "",
    "  If this does not prove successful, the DREVIN.IMG file may",
    "  be corrupted. Obtain a fresh copy . ",
    " ",
    " ",
    " ",
};

}  // namespace

// The extern declaration in the included header gives this const object external linkage. The
// designated initialisers must keep the order in which the members are declared.
const shared::ProgramSettings kSettings{
    .repeat_setup_delay_ms = 200,
    .tilde_breaks_lines = false,
    .background_cleared = true,
    .name_entry =
        {
            .panel = {.saved = {40, 100, 260, 140},
                      .panel = {40, 100, 250, 140},
                      .fill = 203,
                      .field_edge = 202,
                      .bevelled = false},
            .erase_colour = 203,
            .extension = ".PAL",
            .no_name = ".PAL",
            .declined = "",
            .hides_pointer = true,
            .cleared = shared::Box{270, 0, 319, 127},  // the upper part of the menu column
        },
    .support =
        {
            .files = kSupportFiles,
            .missing = {"  Opps......The following support file is missing !", kMissingLines},
            .corrupt = {"  Opps......The following support file is corrupt !", kCorruptLines},
        },
};

}  // namespace kolvane
