#include "platform/sdl/x11_errors.h"

#ifdef DREVIN_HAVE_X11
#include <X11/Xlib.h>

#include <cstdio>
#endif

namespace pc::window {

#ifdef DREVIN_HAVE_X11
namespace {

int report_x_error(Display*, XErrorEvent* error) {
    std::fprintf(stderr, "window: X error %d (request %d) ignored\n", error->error_code, error->request_code);
    return 0;
}

}  // namespace

void keep_x_errors_from_ending_the_program() { XSetErrorHandler(report_x_error); }
#else
void keep_x_errors_from_ending_the_program() {}
#endif

}  // namespace pc::window
