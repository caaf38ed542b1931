// The only pause the programs make, in milliseconds, and the keyboard's
// auto-repeat set-up whose first delay call calibrates it.
#pragma once

#include <cstdint>

namespace shared {

// The first call of a run calibrates (one to two ticks, the duration
// ignored); every later call waits about that many milliseconds.
void calibrated_delay(float ms);

// F3h to port 60h, the calibrating first delay (its length from the
// program's settings: 250 ms in Tavorin, 200 in Kolvane), then the
// rate/delay byte 0.
void keyboard_repeat_setup();

// For tests: the calibration state and the pass count a pause would run.
int32_t loops_per_tick();
int32_t pause_passes(float ms, int32_t loops_per_tick);
void reset_calibrated_delay();

}  // namespace shared
