// A codec reaching up into the emulated PC: built with only the codecs'
// roots this must fail to compile; with the PC's it compiles.
#include "platform/pc/pc.h"

int layer_crossing_probe() { return 0; }
