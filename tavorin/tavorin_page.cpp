// Tavorin's entry in the web page.
#include "platform/web/web_host.h"
#include "tavorin/tavorin.h"

// The local static is built on the first call and outlives it, so the returned reference stays
// valid.
const pc::runner::Program& pc::web::page_program() {
    static const runner::Program program{"tavorin", "Tavorin", tavorin::main_routine, tavorin::help_card()};
    return program;
}

int main(int argc, char** argv) { return pc::web::web_main(argc, argv); }
