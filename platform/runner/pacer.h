// How an interactive host paces a program it shows in real time: when a
// program spinning on input may sleep and until when, when a frame is due,
// and which keys a person still holds. The window and the page take their
// turns through it; each says only what its own medium needs (PaceSettings).
//
// Knows nothing of any host: it is told the program clock, what the host
// sees of the input, and whether a frame waits to be shown.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/pc/host.h"
#include "platform/runner/spin_watch.h"

namespace pc::runner {

// The bell: a short tone of the speaker.
constexpr double kBellHz = 800;
constexpr double kBellMs = 250;

struct PaceSettings {
    // The shortest time between two frames.
    double frame_ms = 1000.0 / 60;
    // A program spinning on input looks this often: what it draws by itself
    // (a pulsing cursor) is shown at that pace.
    double spin_look_ms = 1000.0 / 30;
    // What the program draws this soon after input is shown at the next
    // frame, and a spin is quiet once it has shown nothing new and taken
    // nothing for this long.
    double answer_ms = 250;
    // How often a quiet spin looks. A host whose every wake costs something
    // (a task of the browser) makes it longer; input still wakes it at once.
    double quiet_spin_look_ms = 1000.0 / 30;
    // Tick polls measure time (the calibrated delay counts its polls through
    // one tick), so their waits stay short and the count fine-grained.
    double tick_look_wait_ms = 1;
    // The longest sleep inside a pause: a host that takes in its events only
    // when it wakes (the window) wakes once a frame; one that is woken by
    // its input (the page) sleeps to the pause's end.
    double pause_sleep_ms = 1000.0 / 60;
};

// What changes when input comes or is taken; a look that sees none of it
// changed may be a spin. The display is left out on purpose: a dialog that
// steps its pulse colour at every keyboard poll still only waits for a key.
struct Activity {
    uint64_t keys_taken = 0;
    int keys_waiting = 0;
    uint64_t events = 0;                  // the host's input events so far
    int mouse_column = 0, mouse_row = 0;  // a script's mouse steps
    bool operator==(const Activity&) const = default;
};

// What the PC shows of its input now, with the host's count of events.
Activity current_activity(uint64_t host_events);

class Pacer {
public:
    explicit Pacer(const PaceSettings& settings) : settings_(settings) {}

    const PaceSettings& settings() const { return settings_; }

    // A look begins at program time now_ms: true when the program spins.
    bool look_begins(double now_ms) { return spin_.look_begins(now_ms); }
    // The host has done with the look (after any sleep).
    void look_ends(double now_ms) { spin_.look_ends(now_ms); }
    // The program pauses: whatever it does next is no spin.
    void pause_begins() { spin_.interrupt(); }
    // True when the input changed since the last look; that ends a spin.
    bool input_changed(const Activity& now, double now_ms);
    // What the host took in on its own (a new window's first events) ends
    // no spin, though what the program draws next is shown as promptly as
    // an answer to input.
    void take_in_quietly(const Activity& now, double now_ms) {
        last_activity_ = now;
        last_input_ms_ = now_ms;
    }

    // A frame went out at now_ms.
    void presented(double now_ms) { last_present_ms_ = now_ms; }
    double last_present_ms() const { return last_present_ms_; }
    // Whether a frame that waits may go out now.
    bool frame_due(double now_ms) const { return now_ms - last_present_ms_ >= settings_.frame_ms; }

    // Until when a program that spins at this look sleeps: a spin's while,
    // or sooner for a picture drawn in answer to input (frame_waiting: the
    // host has a frame it has not shown yet) or a script step due.
    double spin_wake(Look what, double now_ms, bool frame_waiting, std::optional<double> step_due) const;
    // Until when a pause that ends at end_ms sleeps this turn.
    double pause_wake(double end_ms, double now_ms, bool frame_waiting, std::optional<double> step_due) const;

private:
    double earliest(double wake, double now_ms, bool frame_waiting, std::optional<double> step_due) const;

    PaceSettings settings_;
    SpinWatch spin_;
    Activity last_activity_;
    double last_input_ms_ = -1e9;
    double last_present_ms_ = -1e9;
};

// The keys a person holds, each under the host's code for the key that
// typed it (a scancode, a DOM code), so its release finds it again.
template <class Code>
class HeldKeys {
public:
    // The key went down; a key still held under the same code, whose
    // release was lost, is given back to go up first.
    std::optional<KeyStroke> went_down(const Code& code, KeyStroke key) {
        std::optional<KeyStroke> lost = went_up(code);
        held_.push_back({code, key});
        return lost;
    }
    // The key under this code, if one is held, to go up.
    std::optional<KeyStroke> went_up(const Code& code) {
        for (auto it = held_.begin(); it != held_.end(); ++it) {
            if (!(it->code == code)) continue;
            const KeyStroke key = it->key;
            held_.erase(it);
            return key;
        }
        return std::nullopt;
    }
    // Every held key, in the order they went down: the host lets them go
    // when keys let go elsewhere would never come up (focus lost).
    std::vector<KeyStroke> release_all() {
        std::vector<KeyStroke> keys;
        for (const Held& held : std::exchange(held_, {})) keys.push_back(held.key);
        return keys;
    }

private:
    struct Held {
        Code code;
        KeyStroke key;
    };
    std::vector<Held> held_;
};

}  // namespace pc::runner
