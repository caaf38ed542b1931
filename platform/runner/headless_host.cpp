// The headless host: a virtual clock that moves only when the program looks
// at its input or the clock, or waits, so a run costs no more than its work
// and the same script gives the same run.
#include "platform/runner/headless_host.h"

#include <algorithm>
#include <cstdio>

namespace pc::runner {
namespace {

class HeadlessHost final : public Host {
public:
    explicit HeadlessHost(Script script) : player_(std::move(script)) {}

    double now_ms() const override { return now_; }

    void on_look(Look what) override {
        now_ += kHeadlessLookStepMs;
        hand_over(what);
    }

    void pause(double ms, bool wake_on_key) override;
    void sound(double, double) override {}
    void bell() override {}

private:
    void hand_over(Look what, bool in_pause = false);
    void check_stall() const;
    double next_stop(double end) const;
    [[noreturn]] void end_run() const { throw ProgramEnd{in_fatal_report() ? 1 : 3}; }

    ScriptPlayer player_;
    double now_ = 0;
    std::optional<double> finished_at_;
};

// The player takes its turn; once every step is done the run ends at the
// program's next look for input with no key left in the buffer, or when it
// has run on for the time allowed.
void HeadlessHost::hand_over(Look what, bool in_pause) {
    if (in_pause) {
        player_.on_pause_turn(what == Look::Keyboard, now_);
    } else {
        player_.on_look(what, now_);
    }
    check_stall();
    if (!player_.finished()) return;
    if (!finished_at_) finished_at_ = now_;
    const bool wants_input = what != Look::Tick && keys_waiting() == 0;
    if (wants_input || now_ >= *finished_at_ + kHeadlessRunOnMs) end_run();
}

void HeadlessHost::check_stall() const {
    const std::optional<double> since = player_.waiting_since();
    if (!since || now_ < *since + kHeadlessStallMs) return;
    std::fprintf(stderr, "script:%d: the program did not take this step in %g s of program time\n",
                 player_.current_line(), kHeadlessStallMs / 1000);
    end_run();
}

// The next moment inside a pause at which the player or the end of the run
// needs a turn.
double HeadlessHost::next_stop(double end) const {
    double stop = end;
    if (std::optional<double> deadline = player_.next_deadline()) stop = std::min(stop, *deadline);
    if (std::optional<double> since = player_.waiting_since()) stop = std::min(stop, *since + kHeadlessStallMs);
    if (finished_at_) stop = std::min(stop, *finished_at_ + kHeadlessRunOnMs);
    return stop > now_ ? stop : end;
}

// The clock jumps from one turn to the next. A wait that ends on a key is a
// look at the keyboard at each turn, and while a held key repeats it moves
// in look steps, so the first repeat ends it; any other wait only lets time
// pass.
void HeadlessHost::pause(double ms, bool wake_on_key) {
    const double end = now_ + (ms > 0 ? ms : 0);  // also for NaN
    for (;;) {
        hand_over(wake_on_key ? Look::Keyboard : Look::Tick, true);
        if (wake_on_key) {
            keyboard_catch_up();
            if (keys_waiting() > 0) return;
        }
        if (now_ >= end) return;
        now_ = wake_on_key && player_.holding_key() ? std::min(end, now_ + kHeadlessLookStepMs) : next_stop(end);
    }
}

}  // namespace

std::unique_ptr<Host> make_headless_host(Script script) { return std::make_unique<HeadlessHost>(std::move(script)); }

}  // namespace pc::runner
