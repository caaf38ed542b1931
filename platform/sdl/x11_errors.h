// An X protocol error (say, a request that reaches a window the server has
// just dropped) must not end the editor: Xlib's default handler exits the
// process, and with it whatever the person had not saved yet.
#pragma once

namespace pc::sdl {

// Under X11, errors are reported on standard error and otherwise ignored.
// Called before SDL opens the display. Elsewhere this does nothing.
void keep_x_errors_from_ending_the_program();

// The X server going away (it ended, the connection broke) must not end the
// process from inside Xlib either: the run ends as a closed window ends it,
// with its log's exit line and its journal's end. `x_display` is the
// window's Xlib Display; afterwards display_went_away() tells, and nothing
// may be asked of that display again. Elsewhere these do nothing.
void notice_when_the_display_goes(void* x_display);
bool display_went_away();

// Some of SDL's calls wait in Xlib for an event (opening the display and
// mapping the window, unmapping it as it is destroyed, closing the
// display), and once the connection breaks such a wait never ends: Xlib
// spins on the dead connection. While one of these guards lives, the
// display going away ends the process at once with `status`, so whatever
// the run must leave behind is written before the guard is made.
class EndIfTheDisplayGoes {
public:
    explicit EndIfTheDisplayGoes(int status);
    ~EndIfTheDisplayGoes();
    EndIfTheDisplayGoes(const EndIfTheDisplayGoes&) = delete;
    EndIfTheDisplayGoes& operator=(const EndIfTheDisplayGoes&) = delete;

private:
    int outer_status_;
};

}  // namespace pc::sdl
