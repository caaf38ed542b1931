// MakeDef: the built-in default palette back into the table, onto
// "DREVIN.PAL" and the hardware.
#pragma once

namespace kolvane {

void restore_default_palette();

}  // namespace kolvane
