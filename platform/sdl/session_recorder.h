// A recorded session: what the person at the window did, written as a
// script that `--headless --script FILE` replays. Knows nothing of SDL; the
// window host tells it what reached the machine and when.
//
// - A key press is `key NAME` (`code N` or `scan N` where no name fits). A
//   key held long enough for the keyboard's typematic to repeat it is
//   `hold NAME MS`, so the repeats replay too.
// - The mouse is written as the program reads it (a mouse step replays only
//   when the program reads the mouse): buttons `down left`, `up right`, ...,
//   and pointer motion coalesced into a `move X Y` at most every 50 ms
//   while it goes on, and always the last position before a button change.
// - The time between steps is a `wait MS` with the real gap, so a pause of
//   the person is a pause of the replay; replay pacing already waits for
//   the program to look for input, so it stays in step on any machine.
//
// Every line goes to the sink as soon as it is known, so a session that
// ends badly keeps what was done up to then.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/script.h"

namespace pc::window {

// The step that presses this key: "key Esc", "key a", "code 200", "scan 87";
// empty for a key with neither a character nor a scan code.
std::string key_line(KeyStroke key);

// The script line of one step ("wait 120", "move 10 20", "down left", ...).
std::string script_line(const ScriptStep& step);

class SessionRecorder {
public:
    using LineSink = std::function<void(const std::string& line)>;

    // A key held at least this long becomes a `hold`: the shortest delay the
    // typematic can be set to, so a shorter hold never repeats.
    static constexpr double kHoldMs = 250;
    // While the pointer keeps moving, at most one move line this often.
    static constexpr double kMoveEveryMs = 50;
    // The least time the replay runs on after the last step.
    static constexpr double kClosingWaitMs = 1000;

    explicit SessionRecorder(LineSink sink);

    // A script replayed in the window before the person carries on: its
    // steps come first in the recording, so the recording replays the whole
    // session. The person's timing counts from `script_done`.
    void copy_script(const Script& script);
    void script_done(double now_ms);

    void key_down(KeyStroke key, double now_ms);
    void key_up(KeyStroke key, double now_ms);
    void key_press(KeyStroke key, double now_ms);  // down and up at once
    // The pointer on screen pixel (x, y).
    void pointer_at(int x, int y, double now_ms);
    // The buttons now down: bit 0 left, bit 1 right.
    void buttons(int mask, double now_ms);
    // The program read the mouse or its buttons.
    void mouse_read(double now_ms);
    // A comment line ("# ...").
    void note(const std::string& text);
    // The session ends: a key still down is written, then the time since the
    // last step. Only the first call counts.
    void finish(double now_ms);

private:
    struct PendingKey {
        KeyStroke key;
        double down_ms;
    };
    struct MouseEvent {
        ScriptStep step;  // a move, down or up
        double at_ms;
    };

    void write(const std::string& line);
    void write_at(double at_ms, const std::string& line);
    void resolve_key(double up_ms);
    void write_move(const MouseEvent& move);

    LineSink sink_;
    double written_ms_ = 0;  // the program time the lines so far account for
    std::optional<PendingKey> key_;
    std::vector<MouseEvent> mouse_;  // not yet read by the program
    std::optional<MouseEvent> last_move_;  // the last move written
    int buttons_ = 0;
    bool finished_ = false;
};

// A recorder writing to the file at path, created fresh (a recording already
// there is replaced), every line flushed as it is written. Nothing, and the
// reason in error, when the file cannot be created.
std::optional<SessionRecorder> record_to_file(const std::string& path, std::string& error);

}  // namespace pc::window
