// The PC reaching into the state library: built with what the PC links
// this must fail to compile; with what the safety net links it compiles.
#include "state/backup_store.h"

int layer_pc_state_probe() { return 0; }
