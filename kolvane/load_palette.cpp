#include "kolvane/load_palette.h"

#include <cstdint>
#include <string_view>

#include "platform/pc/pc.h"
#include "shared/palette.h"

namespace kolvane {

namespace {

void print_at_top(std::string_view text, int colour) {
    pc::set_text_position(1, 1);
    pc::set_text_colour(colour);
    pc::print_text(text, false);
}

// The length test only reads a file that is there, so a write-protected
// palette can be viewed. Anything else takes the way that creates a missing
// file empty, which a folder, FIFO or device refuses.
int32_t palette_file_length(const std::string& name) {
    static pc::FindArea area;
    pc::set_find_area(area);
    const bool present = pc::find_first(name + '\0', 0);
    pc::open_file(name, present ? pc::FileMode::Input : pc::FileMode::Binary, 1);
    int32_t length = pc::length_of_file(1);
    pc::close_file(1);
    return length;
}

}  // namespace

void load_palette(std::string& name) {
    int32_t length = palette_file_length(name);
    if (length == 0) {
        pc::delete_file(name);  // a missing file is not left behind as an empty one
        print_at_top("System.pal", 3);
        name = "SYSTEM.PAL";
        shared::capture_palette();
        return;
    }
    print_at_top(name, 24);
    shared::load_palette_file(name);
    shared::write_registers_0_144();
}

}  // namespace kolvane
