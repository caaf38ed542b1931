#include "platform/sdl/x11_errors.h"

#ifdef DREVIN_HAVE_X11
#include <X11/Xlib.h>

#include <cstdio>
#endif

namespace pc::sdl {

#ifdef DREVIN_HAVE_X11
namespace {

int report_x_error(Display*, XErrorEvent* error) {
    std::fprintf(stderr, "window: X error %d (request %d) ignored\n", error->error_code, error->request_code);
    return 0;
}

volatile bool display_gone = false;

// Called in place of the exit Xlib would make; Xlib gives up on the display
// and every later call on it returns at once.
void display_lost(Display*, void*) { display_gone = true; }

// Xlib's own handler prints "XIO: fatal IO error ..." first; a plain line
// says what happened instead.
int io_error(Display*) {
    if (!display_gone) std::fprintf(stderr, "window: the display went away\n");
    display_gone = true;
    return 0;
}

}  // namespace

void keep_x_errors_from_ending_the_program() { XSetErrorHandler(report_x_error); }

void notice_when_the_display_goes(void* x_display) {
    XSetIOErrorHandler(io_error);
    XSetIOErrorExitHandler(static_cast<Display*>(x_display), display_lost, nullptr);
}

bool display_went_away() { return display_gone; }
#else
void keep_x_errors_from_ending_the_program() {}
void notice_when_the_display_goes(void*) {}
bool display_went_away() { return false; }
#endif

}  // namespace pc::sdl
