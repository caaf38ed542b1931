// The headless host: a virtual clock, input only from the script, no window
// and no sound device.
#pragma once

#include <memory>

#include "platform/pc/host.h"
#include "platform/runner/script.h"

namespace pc::runner {

std::unique_ptr<Host> make_headless_host(Script script);

// The virtual clock advances this much at every look of the program.
constexpr double kHeadlessLookStepMs = 0.5;
// After the last step the program runs on for at most this much program time.
constexpr double kHeadlessRunOnMs = 10'000;
// A step the program never takes (a key while it never reads the keyboard,
// a click while it never reads the mouse) ends the run after this much
// program time, so a headless run always ends.
constexpr double kHeadlessStallMs = 60'000;

}  // namespace pc::runner
