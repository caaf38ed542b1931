/*
 * Tells whether the input changed since the last look, and until when a spinning or pausing
 * program may sleep. Each wake starts from a limit in the settings and passes through earliest,
 * which can only bring it forward, though never before now.
 */
#include "platform/runner/pacer.h"

#include <algorithm>

namespace pc::runner {

Activity current_activity(uint64_t host_events) {
    return {keys_taken(), keys_waiting(), host_events, mouse_column(), mouse_row()};
}

bool Pacer::input_changed(const Activity& now, double now_ms) {
    const bool changed = now != last_activity_;
    last_activity_ = now;
    if (changed) {
        last_input_ms_ = now_ms;
        spin_.interrupt();
    }
    return changed;
}

double Pacer::spin_wake(Look what, double now_ms, bool frame_waiting, std::optional<double> step_due) const {
    // Counted from the later of input and picture, so either one keeps the spin lively for another
    // answer_ms.
    const bool quiet = now_ms - std::max(last_input_ms_, last_present_ms_) >= settings_.answer_ms;
    const double look_ms = what == Look::Tick ? settings_.tick_look_wait_ms
                           : quiet            ? settings_.quiet_spin_look_ms
                                              : settings_.spin_look_ms;
    // With answer_ms at 250, a frame drawn 100 ms after input shortens the sleep; one drawn 300 ms
    // after it waits for the normal look.
    const bool answering = frame_waiting && now_ms - last_input_ms_ < settings_.answer_ms;
    return earliest(now_ms + look_ms, now_ms, answering, step_due);
}

double Pacer::pause_wake(double end_ms, double now_ms, bool frame_waiting, std::optional<double> step_due) const {
    return earliest(std::min(end_ms, now_ms + settings_.pause_sleep_ms), now_ms, frame_waiting, step_due);
}

// The wake, or sooner: the frame that waits once the frame time is over, the
// script step when it is due (never before now).
double Pacer::earliest(double wake, double now_ms, bool frame_waiting, std::optional<double> step_due) const {
    if (frame_waiting) wake = std::min(wake, std::max(now_ms, last_present_ms_ + settings_.frame_ms));
    if (step_due) wake = std::min(wake, std::max(now_ms, *step_due));
    return wake;
}

}  // namespace pc::runner
