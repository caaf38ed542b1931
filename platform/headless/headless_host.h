// The headless host: a virtual clock, input only from the script, no window
// and no sound device.
#pragma once

#include <memory>

#include "platform/host.h"
#include "platform/script.h"

namespace pc {

std::unique_ptr<Host> make_headless_host(Script script);

}  // namespace pc
