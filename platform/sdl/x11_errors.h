// An X protocol error (say, a request that reaches a window the server has
// just dropped) must not end the editor: Xlib's default handler exits the
// process, and with it whatever the person had not saved yet.
#pragma once

namespace pc::window {

// Under X11, errors are reported on standard error and otherwise ignored.
// Elsewhere this does nothing.
void keep_x_errors_from_ending_the_program();

}  // namespace pc::window
