/*
 * Passes the runner the editor's entry points together with the SDL factory for its window host.
 */
#include "kolvane/kolvane.h"
#include "platform/runner/host_main.h"
#include "platform/sdl/window_host.h"

int main(int argc, char** argv) {
    return pc::runner::host_main(
        argc, argv,
        {"kolvane", "Kolvane", kolvane::main_routine, kolvane::help_card(), kolvane::open_list, kolvane::open_steps},
        &pc::sdl::make_window_host);
}
