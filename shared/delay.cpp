#include "shared/delay.h"

#include <cstdlib>
#include <limits>

#include "platform/pc/pc.h"
#include "platform/pc/rounding.h"
#include "shared/settings.h"

namespace shared {

// The programs once paused with a busy loop timed against the BIOS tick.
// Here the measured loop stays only as a unit: the calibration counts tick
// polls through one whole tick (loops per tick), a pause computes the pass
// count the old loop would have run, and then waits that many passes' worth
// of time on the platform clock instead of spinning. A pass lasts
// 1 / loops per tick of a tick, so n passes take n / loops_per_tick ticks.
namespace {

constexpr double kMsPerTick = 1000.0 / 18.2;

int32_t calibrated_loops = 0;  // 0 until the first call of the run

void calibrate() {
    uint8_t start = pc::tick_byte();
    uint8_t last = start;
    while (last == start) last = pc::tick_byte();  // the start of a fresh tick
    int32_t count = 0;
    do {
        --count;
    } while (pc::tick_byte() == last && count != 0);  // one whole tick
    calibrated_loops = std::abs(count);
}

}  // namespace

int32_t pause_passes(float ms, int32_t loops_per_tick) {
    float product = static_cast<float>(loops_per_tick) * ms;
    // A product beyond 32 bits cannot be counted down; keep it in range.
    constexpr float kMax = 2147483520.0f;  // the largest float below 2^31
    if (product > kMax) product = kMax;
    if (product < -kMax) product = -kMax;
    return pc::round_half_even(product) / 55;
}

void calibrated_delay(float ms) {
    if (calibrated_loops == 0) {
        calibrate();
        return;
    }
    if (ms == 0) return;
    int32_t passes = pause_passes(ms, calibrated_loops);
    if (passes <= 0) return;
    pc::pause_ms(static_cast<double>(passes) / calibrated_loops * kMsPerTick);
}

void keyboard_repeat_setup() {
    // The set-up opens every run, so its delay is always the calibrating one.
    reset_calibrated_delay();
    pc::keyboard_port_write(0xF3);
    calibrated_delay(settings().repeat_setup_delay_ms);
    pc::keyboard_port_write(0x00);
}

int32_t loops_per_tick() { return calibrated_loops; }

void reset_calibrated_delay() { calibrated_loops = 0; }

}  // namespace shared
