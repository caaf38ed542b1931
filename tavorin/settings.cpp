/*
 * Holds what the shared code needs to know about this program, gathered in the one constant
 * kSettings. main_routine passes it to shared::use_settings before anything else, so the support
 * file check that follows already has its file list and messages.
 */
#include "tavorin/settings.h"

#include <array>
#include <string_view>

namespace tavorin {

namespace {

// A saved palette is 869 bytes of data behind seven others, which gives the 876 here.
constexpr std::array<shared::SupportFile, 3> kSupportFiles{{
    {"drevin.pal", 876},
    {"Drevin.fnt", 12295},
    {"pellicor.com", 12312},
}};

// Both messages end with the same five lines; the missing one adds a blank.
constexpr std::array<std::string_view, 10> kMissingLines{
    "  Sorry,  But without this file the Scenerio Editor cannot run",
    "  properly. ",
    "  Reinstall the program to restore the files. ",
    "  ",
    "  If you see this message after reinstalling the program",
    "  the DREVIN.IMG file may be corrupted or the install diskette",
    "  may be damaged. ",
    "  Contact Bramblecote Studios if reinstalling the program",
    "  from your instalation diskette fails to remove this message.",
    " ",
};
// The array size must follow the text: a line too few leaves an empty one at the end, a line too
// many does not compile.
constexpr std::array<std::string_view, 9> kCorruptLines{
    "  Sorry,  But without this file the Senerio Editior cannot run",
    "  properly. ",
    "  Try reinstalling the program from your master copy diskette.",
    "",
    "  If you see this message after reinstalling the program",
    "  the DREVIN.IMG file may be corrupted or the install diskette",
    "  may be damaged. ",
    "  Contact Bramblecote Studios if reinstalling the program",
    "  from your instalation diskette fails to remove this message.",
};

}  // namespace

// Designated initialisers must stay in the order of the struct's members. The saved box reaches 5
// pixels further left and 10 further right than the panel, with the same top and bottom.
// erase_colour equals the panel's fill, 204, so a character redrawn in it disappears into the
// field.
const shared::ProgramSettings kSettings{
    .repeat_setup_delay_ms = 250,
    .tilde_breaks_lines = true,
    .background_cleared = false,
    .name_entry =
        {
            .panel = {.saved = {35, 95, 260, 140},
                      .panel = {40, 95, 250, 140},
                      .fill = 204,
                      .field_edge = 205,
                      .bevelled = true},
            .erase_colour = 204,
            .extension = ".sen",
            .no_name = "Untitled.sen",
            .declined = "Untitled.sen",
            .hides_pointer = false,
            .cleared = std::nullopt,
        },
    .support =
        {
            .files = kSupportFiles,
            .missing = {"  Opps......The following support file is missing !", kMissingLines},
            .corrupt = {"  Opps......The following support file is corrupt !", kCorruptLines},
        },
};

}  // namespace tavorin
