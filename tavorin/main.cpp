/*
 * Starts the editor in an SDL window, handing its main routine, help card and file-opening
 * functions to the host.
 */
#include "platform/runner/host_main.h"
#include "platform/sdl/window_host.h"
#include "tavorin/tavorin.h"

int main(int argc, char** argv) {
    return pc::runner::host_main(
        argc, argv,
        {"tavorin", "Tavorin", tavorin::main_routine, tavorin::help_card(), tavorin::open_list, tavorin::open_steps},
        &pc::sdl::make_window_host);
}
