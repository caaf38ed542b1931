#include "platform/sdl/x11_errors.h"

#ifdef DREVIN_HAVE_X11
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#endif

namespace pc::sdl {

#ifdef DREVIN_HAVE_X11
namespace {

int report_x_error(Display*, XErrorEvent* error) {
    std::fprintf(stderr, "window: X error %d (request %d) ignored\n", error->error_code, error->request_code);
    return 0;
}

std::atomic<bool> display_gone = false;
// The status to end with while a guard lives; below 0 outside them. The
// window may open on a thread of its own while the program starts.
std::atomic<int> end_status = -1;

// Inside a guard the process ends here: the wait Xlib is in would never end.
void end_if_guarded() {
    const int status = end_status;
    if (status < 0) return;
    std::fflush(nullptr);
    ::_exit(status);
}

// Called in place of the exit Xlib would make; Xlib gives up on the display
// and most later calls on it return at once.
void display_lost(Display*, void*) {
    display_gone = true;
    end_if_guarded();
}

// Called first for every display, before its exit handler. Xlib's own
// prints "XIO: fatal IO error ..."; a plain line says what happened instead.
int io_error(Display*) {
    if (!display_gone.exchange(true)) std::fprintf(stderr, "window: the display went away\n");
    end_if_guarded();
    return 0;
}

}  // namespace

void keep_x_errors_from_ending_the_program() {
    XSetErrorHandler(report_x_error);
    XSetIOErrorHandler(io_error);
}

void notice_when_the_display_goes(void* x_display) {
    XSetIOErrorExitHandler(static_cast<Display*>(x_display), display_lost, nullptr);
}

bool display_went_away() { return display_gone; }

EndIfTheDisplayGoes::EndIfTheDisplayGoes(int status) : outer_status_(end_status.exchange(status)) {}
EndIfTheDisplayGoes::~EndIfTheDisplayGoes() { end_status = outer_status_; }
#else
void keep_x_errors_from_ending_the_program() {}
void notice_when_the_display_goes(void*) {}
bool display_went_away() { return false; }
EndIfTheDisplayGoes::EndIfTheDisplayGoes(int) : outer_status_(-1) {}
EndIfTheDisplayGoes::~EndIfTheDisplayGoes() = default;
#endif

}  // namespace pc::sdl
