// Kolvane's entry in the web page.
#include "kolvane/kolvane.h"
#include "platform/web/web_host.h"

const pc::runner::Program& pc::web::page_program() {
    // Built on the first call and kept, so the returned reference stays valid after the return.
    static const runner::Program program{"kolvane", "Kolvane", kolvane::main_routine, kolvane::help_card()};
    return program;
}

int main(int argc, char** argv) { return pc::web::web_main(argc, argv); }
