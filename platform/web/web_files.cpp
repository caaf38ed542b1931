// What the page asks of the program's module besides running it: our own
// support files (the same bytes `drevin init` writes), the DOS name rule and
// the pointer's picture.
#include <emscripten.h>

#include <cstdio>
#include <sstream>

#include "platform/machine/dos_names.h"
#include "platform/web/web_host.h"
#include "platform/sdl/window_frame.h"
#include "tools/support_files.h"

// Writes whichever support file is missing in dir; 0 when all are there.
extern "C" EMSCRIPTEN_KEEPALIVE int web_support_files(const char* dir) {
    pc::give_usual_umask();
    std::ostringstream report;
    const int status = install_support_files(dir, report);
    if (status != 0) std::fputs(report.str().c_str(), stderr);
    return status;
}

// 1 when DOS takes this as a file name (8.3, no path, no wildcard).
extern "C" EMSCRIPTEN_KEEPALIVE int web_valid_dos_name(const char* name) {
    return pc::machine::is_valid_dos_name(name) ? 1 : 0;
}

// The window's pointer arrow, ARGB, kPointerWidth x kPointerHeight.
extern "C" EMSCRIPTEN_KEEPALIVE const uint32_t* web_pointer_image() { return pc::window::pointer_image().data(); }
