// A recorded session: what the program saw of the person at the window,
// written as a script that `--headless --script FILE` replays to the same
// files, log and exit status however fast or slow the window ran. Knows
// nothing of SDL; the window host tells it what the program saw and at which
// of its looks.
//
// The program's looks at the keyboard or the mouse are counted (its looks at
// the clock are not: how often a loop reads the tick depends on the speed of
// the machine). Everything is written at the look where the program saw it,
// with steps that never wait for the program to take them:
//
// - `looks N`: the program looks N more times before the next step;
// - `press K`: a key went into the BIOS keyboard buffer (a press, or a
//   repeat of a held key), so the repeats replay one for one and a key the
//   program never took holds nothing up;
// - `mouse COLUMN ROW BUTTONS`: what a read of the mouse gave, written when
//   it differs from the read before, in the driver's own units;
// - `close`: the window was closed at that look.
//
// A session that the program ended itself ends with a `looks` one more than
// the program made, so the replay, too, ends as the program ends it.
//
// Every line goes to the sink as soon as it is known, so a session that
// ends badly keeps what was done up to then.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/host.h"
#include "platform/runner/script.h"

namespace pc::sdl {

// The step that presses this key: "key Esc", "key a", "code 200", "scan 87";
// empty for a key with neither a character nor a scan code.
std::string key_line(KeyStroke key);

// The script line of one step ("wait 120", "move 10 20", "down left", ...).
std::string script_line(const runner::ScriptStep& step);

// What a read of the mouse gives: the driver's column and row, the buttons.
struct MouseSeen {
    int column = 0, row = 0, buttons = 0;
    bool operator==(const MouseSeen&) const = default;
};

class SessionRecorder {
public:
    using LineSink = std::function<void(const std::string& line)>;

    explicit SessionRecorder(LineSink sink);

    // A script replayed in the window before the person carries on: its
    // steps come first in the recording, and the person's input counts from
    // `script_done`, at the program's look number `look` (input the program
    // sees at that look included).
    void copy_script(const runner::Script& script);
    void script_done(uint64_t look);

    // Looks are numbered from 1, the program's first look at the keyboard
    // or the mouse. A key went into the buffer where the program sees it
    // first at look number `look`.
    void key_stored(KeyStroke key, uint64_t look);
    // At look number `look` the program read the mouse and got `seen`.
    void mouse_read(MouseSeen seen, uint64_t look);
    // The window was closed at look number `look`.
    void closed(uint64_t look);
    // The program ended itself after look number `look`.
    void finish(uint64_t look);
    // A comment line ("# ...").
    void note(const std::string& text);

private:
    bool recording() const { return recording_ && !finished_; }
    void write(const std::string& line);
    void write_at(uint64_t look, const std::string& line);
    void record_at(uint64_t look, const std::string& line);

    LineSink sink_;
    uint64_t written_look_ = 0;       // the look the lines so far lead up to
    std::optional<MouseSeen> mouse_;  // the last read written
    bool recording_ = true;
    // While the script replays: what the program saw at the latest look.
    uint64_t held_look_ = 0;
    std::vector<std::string> held_;
    bool finished_ = false;
};

// A recorder writing to the file at path, created fresh (a recording already
// there is replaced), every line flushed as it is written. Nothing, and the
// reason in error, when the file cannot be created.
std::optional<SessionRecorder> record_to_file(const std::string& path, std::string& error);

}  // namespace pc::sdl
