// Kolvane's form of the shared foundation, handed over at start-up.
#pragma once

#include "shared/settings.h"

namespace kolvane {

extern const shared::ProgramSettings kSettings;

}  // namespace kolvane
