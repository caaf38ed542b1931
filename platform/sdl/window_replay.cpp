// The fast replay: a script (a resumed session's journal) run on the
// virtual clock, as the headless host runs it, so the program comes to the
// same state as fast as it can work, instead of at the session's own pace.
// The window shows how far it is now and then; the person's keys, clicks
// and closes wait until the end, then reach the program in the order they
// came, and the clock goes on in real time from where the replay left it.
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/runner/headless_host.h"
#include "platform/sdl/window_host_private.h"
#include "platform/sdl/x11_errors.h"

namespace pc::sdl {

namespace {
// How often the window shows the replay: a frame, the title, its events.
constexpr std::chrono::milliseconds kShowEvery{50};
}  // namespace

void SdlHost::fast_replay_look(Look what) {
    virtual_ms_ += runner::kHeadlessLookStepMs;
    if (what != Look::Tick) ++input_looks_;
    keys_seen_now_ = what != Look::Tick;
    take_replay_turn(what, false);
    // The program reads the mouse right after this look.
    if (recorder_ && what == Look::Mouse) {
        recorder_->mouse_read({mouse_column(), mouse_row(), mouse_buttons()}, input_looks_);
    }
    if (replaying_fast_) fast_replay_between_steps();
    end_if_closed();
}

// The clock jumps from one turn of the player to the next, as headless;
// nothing when the pause is over, else what is left of it in real time.
std::optional<double> SdlHost::fast_replay_pause(double ms, bool wake_on_key) {
    pacer_.pause_begins();
    keys_seen_now_ = false;
    const double end = virtual_ms_ + (ms > 0 ? ms : 0);  // also for NaN
    for (;;) {
        take_replay_turn(wake_on_key ? Look::Keyboard : Look::Tick, true);
        if (!replaying_fast_) return end > virtual_ms_ ? end - virtual_ms_ : 0;
        if (wake_on_key) {
            keyboard_catch_up();
            if (keys_waiting() > 0) return std::nullopt;
        }
        if (virtual_ms_ >= end) return std::nullopt;
        virtual_ms_ = wake_on_key && player_->holding_key() ? std::min(end, virtual_ms_ + runner::kHeadlessLookStepMs)
                                                            : next_virtual_stop(end);
        fast_replay_between_steps();
        if (quit_requested_ || display_went_away()) return std::nullopt;
    }
}

// The player's turn; the replay ends when every step is done, or when the
// program has not taken a step for as long as a headless run waits.
void SdlHost::take_replay_turn(Look what, bool in_pause) {
    const bool was = std::exchange(in_player_turn_, true);
    if (in_pause) {
        player_->on_pause_turn(what == Look::Keyboard, virtual_ms_);
    } else {
        player_->on_look(what, virtual_ms_);
    }
    in_player_turn_ = was;
    if (player_->finished()) return end_fast_replay();
    const std::optional<double> since = player_->waiting_since();
    if (since && virtual_ms_ >= *since + runner::kHeadlessStallMs) {
        std::fprintf(stderr,
                     "%s: script:%d: the program did not take this step in %g s of program time; the rest "
                     "replays in real time\n",
                     program_name().c_str(), player_->current_line(), runner::kHeadlessStallMs / 1000);
        end_fast_replay();
    }
}

// The next moment inside a pause at which the player needs a turn.
double SdlHost::next_virtual_stop(double end) const {
    double stop = end;
    if (std::optional<double> deadline = player_->next_deadline()) stop = std::min(stop, *deadline);
    if (std::optional<double> since = player_->waiting_since())
        stop = std::min(stop, *since + runner::kHeadlessStallMs);
    if (!std::isfinite(stop) || stop <= virtual_ms_) stop = virtual_ms_ + runner::kHeadlessLookStepMs;
    return stop;
}

// Now and then, by the real clock: the picture as it is, the title with the
// count of steps, and the window's own events (an expose, a resize).
void SdlHost::fast_replay_between_steps() {
    const auto now = std::chrono::steady_clock::now();
    if (now - replay_shown_ < kShowEvery) return;
    replay_shown_ = now;
    hold_events();
    if (frame_wanted()) present();
    update_title();
}

// Takes SDL's events in: what the window itself needs is done at once, a
// signal ends the run; the person's input (and a close, and losing the
// focus, which belong among the keys) waits for the replay's end.
void SdlHost::hold_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            quit_requested_ = true;
        } else if (event.type == SDL_SYSWMEVENT) {
            take_real_size(event);
        } else if (event.type == SDL_WINDOWEVENT && event.window.event != SDL_WINDOWEVENT_CLOSE &&
                   event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) {
            handle_window(event.window);
        } else {
            held_events_.push_back(event);
        }
    }
}

// The clock goes on in real time from the replay's, the last picture of
// the replay shows, and the person's held input goes in, in order.
void SdlHost::end_fast_replay() {
    replaying_fast_ = false;
    start_ = std::chrono::steady_clock::now() - time_stood_still_ -
             std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                 std::chrono::duration<double, std::milli>(virtual_ms_));
    hold_events();
    window_dirty_ = true;
    present();
    update_title();
    record_progress();
    for (const SDL_Event& event : std::exchange(held_events_, {})) handle(event);
}

}  // namespace pc::sdl
