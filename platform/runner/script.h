// Script files of the host interface: parsing, and the player that hands
// their steps to the machine with the pacing that makes a script mean the
// same on every machine. All three hosts use the player: headless on its
// virtual clock, the window and the page in real time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/host.h"

namespace pc::runner {

struct ScriptStep {
    // Looks, Press, Mouse and Close never wait for the program to take
    // them: a recording says with them where the program saw its input.
    enum class Kind { Key, Hold, Wait, Move, Down, Up, Dump, Shot, Looks, Press, Mouse, Close };
    Kind kind = Kind::Wait;
    KeyStroke key;     // Key, Hold, Press
    double ms = 0;     // Hold, Wait
    int x = 0, y = 0;  // Move: screen pixel; Mouse: driver column and row; Looks: the count
    int button = 0;    // Down, Up: 1 left, 2 right; Mouse: the buttons held (bit 0 left, bit 1 right)
    std::string file;  // Dump, Shot
    int line = 0;      // where it came from
};

// The steps of a script, kept compact: eight bytes for each step of a line
// (a "click" is one; "text" one per character), expanded into ScriptSteps
// as they are read back, so a script of a million clicks costs a few MB.
class ScriptSteps {
public:
    class const_iterator {
    public:
        using value_type = ScriptStep;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        ScriptStep operator*() const;
        const_iterator& operator++();
        bool operator==(const const_iterator& other) const { return record_ == other.record_ && part_ == other.part_; }

    private:
        friend class ScriptSteps;
        const_iterator(const ScriptSteps* steps, std::size_t record);
        void settle();  // skips line-number records, keeping the line

        const ScriptSteps* steps_ = nullptr;
        std::size_t record_ = 0;
        int part_ = 0;  // which step of a click
        int line_ = 0;
    };

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, records().size()}; }
    std::size_t size() const { return storage_ ? storage_->count : 0; }
    bool empty() const { return size() == 0; }
    // Walks from the first step: for tests and short scripts.
    ScriptStep operator[](std::size_t index) const;

    void push_back(const ScriptStep& step);
    // "click BUTTON [X Y]": a move when X and Y are given, down, wait 100,
    // up, wait 100.
    void push_click(int button, bool move, int x, int y, int line);

    struct Record {
        uint32_t value = 0;  // ms, x and y, or a file's index
        uint8_t kind = 0;
        uint8_t a = 0, b = 0;   // a key's codes, a button
        uint8_t line_step = 0;  // lines since the previous record
    };

private:
    // Copies of a script share its steps; adding to one gives it its own.
    struct Storage {
        std::deque<Record> records;
        std::vector<std::string> files;  // of dump and shot steps
        std::size_t count = 0;
        int last_line = 0;
    };
    void add(Record record, int line, std::size_t steps);
    Storage& own();
    const std::deque<Record>& records() const;

    std::shared_ptr<Storage> storage_;
};

struct Script {
    ScriptSteps steps;  // "click" and "text" expand as they are read
};

// "script:LINE: message" when shown.
struct ScriptError {
    int line;
    std::string message;
    std::string what() const;
};

// Throws ScriptError naming the line.
Script parse_script(std::string_view text);
// Throws ScriptError (line 0) when the file cannot be read.
Script load_script(const std::string& path);

class ScriptPlayer {
public:
    explicit ScriptPlayer(Script script);
    // It reads its own copy of the steps in place.
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    // A host calls this at every look of the program, with the program clock.
    // A step starts only when the program looks for input (keyboard or
    // mouse): the script acts when the program is ready for it. Tick looks
    // (and time a host lets pass inside a pause, handed over as a Tick look)
    // only move timed steps on: a wait ends, a held key goes up.
    void on_look(Look what, double now_ms);
    // Time a host lets pass inside a pause of the program: a look at the
    // keyboard when the pause ends on a key, else at the clock. Unlike
    // on_look it is no look of the program's own, so a `looks` step does
    // not count it.
    void on_pause_turn(bool wake_on_key, double now_ms);
    // Every step is done.
    bool finished() const;
    // The program time at which a pending timed step (a wait, a held key)
    // next needs a look; nothing when no such step is pending.
    std::optional<double> next_deadline() const;
    // Since when the current step waits for the program to look at its
    // input (a key not yet taken, a mouse step not yet read); nothing when
    // it waits only on the clock, or when every step is done.
    std::optional<double> waiting_since() const;
    // The script line of the current step; 0 when every step is done.
    int current_line() const;
    // A "hold" step has its key down.
    bool holding_key() const;
    // How many steps are done, and how many the script has.
    std::size_t steps_done() const { return steps_done_; }
    std::size_t steps() const { return script_.steps.size(); }

private:
    void take_turn(Look what, double now_ms);
    void start_step(double now_ms);
    bool advance(Look what, double now_ms);  // true when the current step is done
    bool advance_key(Look what);
    bool advance_hold(Look what, double now_ms);
    bool advance_mouse(Look what);
    const ScriptStep& step() const { return step_; }

    Script script_;
    ScriptSteps::const_iterator next_;
    ScriptStep step_;  // the current step, read from next_
    bool finished_ = false;
    bool started_ = false;
    bool delivered_ = false;   // the key was pressed, or the held key went down
    bool mouse_read_ = false;  // the program read the mouse since the step took effect
    uint64_t taken_mark_ = 0;  // keys_taken() when the key was pressed
    double step_start_ = 0;
    double ready_since_ = 0;  // when the previous step was done
    double held_since_ = 0;
    int buttons_ = 0;            // the buttons the script holds down
    uint64_t input_looks_ = 0;   // the program's own looks at the keyboard or the mouse so far
    uint64_t done_at_look_ = 0;  // input_looks_ when the previous step was done
    std::size_t steps_done_ = 0;
};

}  // namespace pc::runner
