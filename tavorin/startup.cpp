// Tavorin's main routine: start-up in its fixed order, then the pit editor.
#include "platform/pc/pc.h"
#include "shared/delay.h"
#include "shared/font.h"
#include "shared/palette.h"
#include "shared/support.h"
#include "tavorin/editor.h"
#include "tavorin/panel.h"
#include "tavorin/pit.h"
#include "tavorin/settings.h"
#include "tavorin/tavorin.h"
#include "tavorin/title.h"

namespace tavorin {

void main_routine() {
    shared::use_settings(kSettings);
    shared::keyboard_repeat_setup();  // its delay is the calibrating first call
    // A failed check has printed its message in the text mode; nothing is
    // drawn in graphics.
    if (shared::support_file_check() != shared::kSupportOk) pc::end_program(0);

    reset_editor_state();
    pc::set_graphics_mode();
    build_cell_images();
    shared::load_palette_file("DREVIN.PAL");
    shared::write_registers_0_144();
    set_fixed_registers();
    shared::load_font("DREVIN.FNT");

    title_screen();
    draw_information_panel();
    run_pit_editor();  // returns on F10
    pc::end_program(0);
}

}  // namespace tavorin
