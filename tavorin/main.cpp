#include "platform/runner/host_main.h"
#include "platform/sdl/window_host.h"
#include "tavorin/tavorin.h"

int main(int argc, char** argv) {
    return pc::runner::host_main(argc, argv, {"tavorin", "Tavorin", tavorin::main_routine, tavorin::help_card()},
                                 &pc::sdl::make_window_host);
}
