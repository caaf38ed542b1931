// Where the host gets its turn: at every look the program takes at the
// keyboard, the mouse or the clock, and at every pause. Either way the
// typematic repeats due by then enter the buffer afterwards.
#include "platform/pc/machine_state.h"

namespace pc::machine {

void look(Look what) {
    // Whatever the host does at a look may change the folder.
    state().folder_snapshot.reset();
    state().host->on_look(what);
    update_typematic();
}

void host_pause(double ms, bool wake_on_key) {
    if (ms > 0) state().host->pause(ms, wake_on_key);
    update_typematic();
}

}  // namespace pc::machine
