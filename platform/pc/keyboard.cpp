// The BIOS keyboard buffer (a ring of 16 slots that holds 15 keys, head and
// tail as at 0040:001A/1C) and the keyboard's own typematic repeat, run on
// the program clock rather than the host's key repeat.
#include <algorithm>
#include <utility>

#include "platform/pc/machine_state.h"

namespace pc {
namespace machine {

namespace {

constexpr int kRingSlots = 16;
constexpr uint8_t kSetTypematic = 0xF3;

// Repeats per second for the five rate bits of the typematic byte.
constexpr double kTypematicRate[32] = {30.0, 26.7, 24.0, 21.8, 20.0, 18.5, 17.1, 16.0, 15.0, 13.3, 12.0,
                                       10.9, 10.0, 9.2,  8.6,  8.0,  7.5,  6.7,  6.0,  5.5,  5.0,  4.6,
                                       4.3,  4.0,  3.7,  3.3,  3.0,  2.7,  2.5,  2.3,  2.1,  2.0};

int next_slot(int slot) { return (slot + 1) % kRingSlots; }

void set_typematic(uint8_t value) {
    Typematic& t = state().typematic;
    t.delay_ms = 250.0 * (((value >> 5) & 3) + 1);
    t.period_ms = 1000.0 / kTypematicRate[value & 0x1F];
}

}  // namespace

void push_key(KeyStroke key) {
    Machine& m = state();
    if (next_slot(m.tail) == m.head) {
        // The BIOS beeps and drops the key when its buffer is full.
        if (m.host) m.host->bell();
        return;
    }
    m.ring[m.tail] = key;
    m.tail = next_slot(m.tail);
    if (m.host) m.host->key_stored(key);
}

void update_typematic() {
    Machine& m = state();
    Typematic& t = m.typematic;
    if (!t.held || !m.host) return;
    const double now = std::min(m.host->now_ms(), m.host->keys_known_until_ms());
    while (t.next_repeat_ms <= now) {
        push_key(t.key);
        t.next_repeat_ms += t.period_ms;
    }
}

}  // namespace machine

using machine::state;

void keyboard_catch_up() { machine::update_typematic(); }

namespace {
double host_now() {
    const machine::Machine& m = state();
    return m.host ? m.host->now_ms() : 0;
}
}  // namespace

void key_down(KeyStroke key) { key_down_at(key, host_now()); }
void key_up(KeyStroke key) { key_up_at(key, host_now()); }

void key_down_at(KeyStroke key, double at_ms) {
    machine::Machine& m = state();
    if (key == KeyStroke{}) return ctrl_break();
    m.alt_code = 0;
    m.alt_code_typed = false;
    machine::Typematic& t = m.typematic;
    if (t.held && t.key == key) return;  // already down: only the keyboard repeats it
    machine::push_key(key);
    t.held = true;
    t.key = key;
    t.next_repeat_ms = std::min(at_ms, host_now()) + t.delay_ms;
}

void key_up_at(KeyStroke key, double at_ms) {
    machine::Machine& m = state();
    machine::Typematic& t = m.typematic;
    if (!t.held || !(t.key == key)) return;
    // The repeats that fell due before the release still come; none after.
    const double released = std::min(at_ms, host_now());
    while (t.next_repeat_ms <= released) {
        machine::push_key(t.key);
        t.next_repeat_ms += t.period_ms;
    }
    t.held = false;
}

void key_press(KeyStroke key) {
    key_down(key);
    key_up(key);
}

void ctrl_break() {
    machine::Machine& m = state();
    m.taken += static_cast<uint64_t>(keys_waiting());
    m.head = m.tail;
    m.typematic.held = false;
    machine::push_key(KeyStroke{});
}

void alt_keypad_digit(int digit) {
    machine::Machine& m = state();
    m.alt_code = (m.alt_code * 10 + digit) % 256;
    m.alt_code_typed = true;
}

void alt_released() {
    machine::Machine& m = state();
    const int code = std::exchange(m.alt_code, 0);
    if (std::exchange(m.alt_code_typed, false) && code != 0) machine::push_key({static_cast<uint8_t>(code), 0});
}

int keys_waiting() {
    const machine::Machine& m = state();
    return (m.tail - m.head + machine::kRingSlots) % machine::kRingSlots;
}

uint64_t keys_taken() { return state().taken; }

std::string read_key() {
    machine::look(Look::Keyboard);
    machine::Machine& m = state();
    if (m.head == m.tail) return "";
    const KeyStroke key = m.ring[m.head];
    m.head = machine::next_slot(m.head);
    ++m.taken;
    if (key.ascii != 0) return std::string(1, static_cast<char>(key.ascii));
    return std::string(1, '\0') + static_cast<char>(key.scan);
}

// The program takes the tail, the host gets its look, then the tail goes
// into the head: what was waiting is gone, while a key the host hands over
// at this very look came after the discard and stays to be read.
void discard_pending_keys() {
    machine::Machine& m = state();
    const int tail = m.tail;
    machine::look(Look::Keyboard);
    m.taken += (tail - m.head + machine::kRingSlots) % machine::kRingSlots;
    m.head = tail;
}

void keyboard_port_write(uint8_t value) {
    machine::Typematic& t = state().typematic;
    if (t.awaiting_rate) {
        t.awaiting_rate = false;
        machine::set_typematic(value);
    } else if (value == machine::kSetTypematic) {
        t.awaiting_rate = true;
    }
}

}  // namespace pc
