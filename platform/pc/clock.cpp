// Time and sound: the BIOS tick (18.2 a second, the run starts at
// midnight), waits on the program clock, the speaker and random numbers.
#include <cmath>
#include <cstring>

#include "platform/pc/machine_state.h"

namespace pc {
namespace machine {

namespace {

constexpr double kTicksPerSecond = 18.2;

double whole_ticks() { return std::floor(state().host->now_ms() * kTicksPerSecond / 1000.0); }

// splitmix64: small, decent and the same on every machine.
uint64_t next_random_bits() {
    uint64_t z = (state().random_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

}  // namespace machine

using machine::state;

uint8_t tick_byte() {
    machine::look(Look::Tick);
    return static_cast<uint8_t>(static_cast<uint64_t>(machine::whole_ticks()) & 0xFF);
}

float seconds_since_midnight() {
    machine::look(Look::Tick);
    return static_cast<float>(machine::whole_ticks() / machine::kTicksPerSecond);
}

void wait_for_key_or_time(double seconds) {
    machine::look(Look::Keyboard);
    if (keys_waiting() == 0) machine::host_pause(seconds * 1000.0, true);
}

void pause_ms(double ms) { machine::host_pause(ms, false); }

void tone(double frequency_hz, double ticks) {
    log_event("tone " + machine::format_number(frequency_hz) + " " + machine::format_number(ticks));
    const double ms = ticks > 0 ? ticks * 1000.0 / machine::kTicksPerSecond : 0;
    if (ms > 0) state().host->sound(frequency_hz, ms);
    machine::host_pause(ms, false);
}

void beep() {
    log_event("beep");
    state().host->bell();
}

void seed_random(double seed) {
    uint64_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    state().random_state = bits ^ 0x5DEECE66Dull;
}

float next_random() {
    // The top 24 bits: every value exact in a float and below 1.
    return static_cast<float>(machine::next_random_bits() >> 40) / 16777216.0f;
}

}  // namespace pc
