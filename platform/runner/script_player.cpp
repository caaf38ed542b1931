// Handing script steps to the machine with the pacing that makes a script
// mean the same on every machine: keys only when the program looks at an
// empty keyboard buffer, mouse steps done once the program has read them,
// waits on program time.
#include <cstdio>

#include "platform/runner/script.h"
#include "platform/runner/snapshot.h"

namespace pc::runner {
namespace {

bool is_mouse_step(ScriptStep::Kind kind) {
    using Kind = ScriptStep::Kind;
    return kind == Kind::Move || kind == Kind::Down || kind == Kind::Up;
}

void take_picture(const ScriptStep& step) {
    const bool written = step.kind == ScriptStep::Kind::Dump ? write_screen_dump(step.file) : write_png_shot(step.file);
    if (!written) std::fprintf(stderr, "script:%d: cannot write \"%s\"\n", step.line, step.file.c_str());
}

}  // namespace

ScriptPlayer::ScriptPlayer(Script script) : script_(std::move(script)), next_(script_.steps.begin()) {
    finished_ = next_ == script_.steps.end();
    if (!finished_) step_ = *next_;
}

bool ScriptPlayer::finished() const { return finished_; }

int ScriptPlayer::current_line() const { return finished() ? 0 : step().line; }

void ScriptPlayer::on_look(Look what, double now_ms) {
    if (what != Look::Tick) ++input_looks_;
    take_turn(what, now_ms);
}

void ScriptPlayer::on_pause_turn(bool wake_on_key, double now_ms) {
    take_turn(wake_on_key ? Look::Keyboard : Look::Tick, now_ms);
}

// A closed window ends the program wherever it is, even in a wait on the clock.
void ScriptPlayer::take_turn(Look what, double now_ms) {
    while (!finished()) {
        if (!started_) {
            if (what == Look::Tick && step().kind != ScriptStep::Kind::Close) return;
            start_step(now_ms);
        }
        if (!advance(what, now_ms)) return;
        ++steps_done_;
        ++next_;
        finished_ = next_ == script_.steps.end();
        if (!finished_) step_ = *next_;
        started_ = false;
        ready_since_ = now_ms;
        done_at_look_ = input_looks_;
    }
}

std::optional<double> ScriptPlayer::next_deadline() const {
    if (finished() || !started_) return std::nullopt;
    if (step().kind == ScriptStep::Kind::Wait) return step_start_ + step().ms;
    if (step().kind == ScriptStep::Kind::Hold && delivered_) return held_since_ + step().ms;
    return std::nullopt;
}

bool ScriptPlayer::holding_key() const {
    return !finished() && started_ && step().kind == ScriptStep::Kind::Hold && delivered_;
}

std::optional<double> ScriptPlayer::waiting_since() const {
    if (finished()) return std::nullopt;
    if (!started_) return ready_since_;
    const ScriptStep::Kind kind = step().kind;
    if (kind == ScriptStep::Kind::Key || is_mouse_step(kind)) return step_start_;
    if (kind == ScriptStep::Kind::Hold && !delivered_) return step_start_;
    return std::nullopt;
}

// Mouse steps and pictures take effect as the step starts.
void ScriptPlayer::start_step(double now_ms) {
    started_ = true;
    delivered_ = false;
    mouse_read_ = false;
    step_start_ = now_ms;
    const ScriptStep& current = step();
    switch (current.kind) {
        case ScriptStep::Kind::Move: mouse_move_to(2 * current.x, current.y); break;
        case ScriptStep::Kind::Down:
            buttons_ |= current.button;
            mouse_set_buttons(buttons_);
            break;
        case ScriptStep::Kind::Up:
            buttons_ &= ~current.button;
            mouse_set_buttons(buttons_);
            break;
        case ScriptStep::Kind::Dump:
        case ScriptStep::Kind::Shot: take_picture(current); break;
        case ScriptStep::Kind::Press: key_press(current.key); break;
        case ScriptStep::Kind::Mouse:
            mouse_move_to(current.x, current.y);
            buttons_ = current.button;
            mouse_set_buttons(buttons_);
            break;
        case ScriptStep::Kind::Close: throw ProgramEnd{in_fatal_report() ? 1 : 0};
        default: break;
    }
}

bool ScriptPlayer::advance(Look what, double now_ms) {
    switch (step().kind) {
        case ScriptStep::Kind::Key: return advance_key(what);
        case ScriptStep::Kind::Hold: return advance_hold(what, now_ms);
        case ScriptStep::Kind::Wait: return now_ms - step_start_ >= step().ms;
        case ScriptStep::Kind::Looks: return input_looks_ >= done_at_look_ + static_cast<uint64_t>(step().x);
        case ScriptStep::Kind::Dump:
        case ScriptStep::Kind::Shot:
        case ScriptStep::Kind::Press:
        case ScriptStep::Kind::Mouse:
        case ScriptStep::Kind::Close: return true;
        default: return advance_mouse(what);
    }
}

// The key goes in when the program looks at an empty buffer; the step is
// done at the first look at the keyboard or mouse after the key has left
// the buffer. The program reads right after its look, so the key is never
// seen as taken at the look that delivered it.
bool ScriptPlayer::advance_key(Look what) {
    if (!delivered_) {
        if (what == Look::Keyboard && keys_waiting() == 0) {
            taken_mark_ = keys_taken();
            key_press(step().key);
            delivered_ = true;
        }
        return false;
    }
    return what != Look::Tick && keys_taken() > taken_mark_;
}

bool ScriptPlayer::advance_hold(Look what, double now_ms) {
    if (!delivered_) {
        if (what != Look::Keyboard || keys_waiting() != 0) return false;
        key_down(step().key);
        delivered_ = true;
        held_since_ = now_ms;
    }
    if (now_ms - held_since_ < step().ms) return false;
    key_up(step().key);
    return true;
}

// The program reads the mouse right after a Mouse look, so the step is done
// at the look after one: only then has the program seen the new state, and
// only then may the next step change it.
bool ScriptPlayer::advance_mouse(Look what) {
    if (mouse_read_) return true;
    if (what == Look::Mouse) mouse_read_ = true;
    return false;
}

}  // namespace pc::runner
