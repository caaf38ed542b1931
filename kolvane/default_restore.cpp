// MakeDef's restore: the default palette into the table, written over the
// game's palette file, applied to registers 1..144 (register 0 stays).
#include "kolvane/default_restore.h"

#include <string>

#include "formats/default_palette.h"
#include "kolvane/editor.h"
#include "platform/pc/pc.h"
#include "shared/palette.h"

namespace kolvane {

void restore_default_palette() {
    const auto colours = formats::default_palette();
    for (int n = 0; n <= kLastGameColour; ++n) {
        shared::palette_table[n] = colours[n];
    }
    editor.file_name = "DREVIN.PAL";
    shared::save_palette_file(editor.file_name);
    shared::apply_palette();
    // Blank first, so no tail of a longer name stays beside the new one.
    pc::set_text_position(1, 1);
    pc::print_text(std::string(12, ' '), false);
    pc::set_text_position(1, 1);
    pc::print_text(editor.file_name, false);
}

}  // namespace kolvane
