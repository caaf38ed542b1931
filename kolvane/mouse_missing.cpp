/*
 * Shows a fixed notice, waits for a key, then starts another program instead of returning.
 */
#include "kolvane/mouse_missing.h"

#include "platform/pc/pc.h"

namespace kolvane {

void show_mouse_missing_screen() {
    static constexpr const char* kLines[] = {
        "The mouse was not detected.",
        "This program reqiures that a mouse is present and a  ",
        "mouse driver installed. ",
        "If you have a mouse present and the mouse driver is ",
        "installed , then you may have mouse or driver that  ",
        "is not compatable with this program.",
        "If you are trying to start this program from windows ,",
        "exit windows and start form the dos prompt.",
        "Press any key to quit",
        "                     ",
    };
    pc::set_ega_mode();
    for (const char* line : kLines) pc::print_text(line, true);
    pc::discard_pending_keys();
    // Keys typed earlier were just discarded, so only a new one ends this wait.
    while (pc::read_key().empty()) {
    }
    // The header declares this function noreturn, so control must not come back from here.
    pc::run_program("pellicor.com", pc::StandIn::ModeRestorer);
}

}  // namespace kolvane
