#include "platform/sdl/session_recorder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rounding.h"

namespace pc::window {

namespace {

// The pixels a script's move can name.
constexpr int kMaxMoveX = 320;
constexpr int kMaxMoveY = 352;

// The key names a script knows; key_by_name says which key each one is.
constexpr std::array<std::string_view, 27> kKeyNames = {
    "Esc",  "Enter", "Space", "Backspace", "Tab", "Up", "Down", "Left", "Right",
    "Home", "End",   "PgUp",  "PgDn",      "Ins", "Del", "F1",  "F2",   "F3",
    "F4",   "F5",    "F6",    "F7",        "F8",  "F9",  "F10", "F11",  "F12",
};

// The program reads a character key as its character alone, so any key with
// that character stands for it; a key without one is told by its scan code.
bool stands_for(KeyStroke named, KeyStroke key) {
    return key.ascii != 0 ? named.ascii == key.ascii : named == key;
}

// A name that `key` and `hold` take for this key, or nothing.
std::optional<std::string> key_name(KeyStroke key) {
    for (std::string_view name : kKeyNames) {
        const std::optional<KeyStroke> named = key_by_name(name);
        if (named && stands_for(*named, key)) return std::string(name);
    }
    if (key.ascii == 0) return std::nullopt;
    const std::string character(1, static_cast<char>(key.ascii));
    if (key_by_name(character)) return character;
    return std::nullopt;
}

std::string button_name(int button) { return button == 2 ? "right" : "left"; }

std::string whole_ms(double ms) { return std::to_string(ms > 0 ? round_half_even(ms) : 0); }

}  // namespace

std::string key_line(KeyStroke key) {
    if (std::optional<std::string> name = key_name(key)) return "key " + *name;
    if (key.ascii != 0) return "code " + std::to_string(key.ascii);
    if (key.scan != 0) return "scan " + std::to_string(key.scan);
    return "";
}

std::string script_line(const ScriptStep& step) {
    using Kind = ScriptStep::Kind;
    switch (step.kind) {
        case Kind::Key: return key_line(step.key);
        case Kind::Hold: {
            // A key without a name cannot be held in a script: it is pressed.
            const std::optional<std::string> name = key_name(step.key);
            return name ? "hold " + *name + " " + whole_ms(step.ms) : key_line(step.key);
        }
        case Kind::Wait: return "wait " + whole_ms(step.ms);
        case Kind::Move: return "move " + std::to_string(step.x) + " " + std::to_string(step.y);
        case Kind::Down: return "down " + button_name(step.button);
        case Kind::Up: return "up " + button_name(step.button);
        case Kind::Dump: return "dump " + step.file;
        case Kind::Shot: return "shot " + step.file;
    }
    return "";
}

SessionRecorder::SessionRecorder(LineSink sink) : sink_(std::move(sink)) {}

void SessionRecorder::write(const std::string& line) {
    if (!line.empty()) sink_(line);
}

// The wait since the last line, in whole ms counted on the total so far, so
// the rounding of many small gaps does not add up.
void SessionRecorder::write_at(double at_ms, const std::string& line) {
    const int gap = round_half_even(at_ms - written_ms_);
    if (gap >= 1) {
        write("wait " + std::to_string(gap));
        written_ms_ += gap;
    }
    write(line);
}

void SessionRecorder::copy_script(const Script& script) {
    note("the script replayed first");
    for (const ScriptStep& step : script.steps) write(script_line(step));
    note("the person at the window");
}

void SessionRecorder::script_done(double now_ms) { written_ms_ = now_ms; }

void SessionRecorder::note(const std::string& text) { write("# " + text); }

// The key waits to be written until it comes up (or another key takes over
// the typematic), when it is known whether it was held long enough to repeat.
void SessionRecorder::key_down(KeyStroke key, double now_ms) {
    resolve_key(now_ms);
    key_ = PendingKey{key, now_ms};
}

void SessionRecorder::key_up(KeyStroke key, double now_ms) {
    if (key_ && key_->key == key) resolve_key(now_ms);
}

void SessionRecorder::key_press(KeyStroke key, double now_ms) {
    key_down(key, now_ms);
    resolve_key(now_ms);
}

void SessionRecorder::resolve_key(double up_ms) {
    if (!key_) return;
    const PendingKey key = *std::exchange(key_, std::nullopt);
    const double held = up_ms - key.down_ms;
    const std::optional<std::string> name = key_name(key.key);
    if (held < kHoldMs || !name) {
        write_at(key.down_ms, key_line(key.key));
        return;
    }
    const int ms = round_half_even(held);
    write_at(key.down_ms, "hold " + *name + " " + std::to_string(ms));
    written_ms_ += ms;
}

void SessionRecorder::pointer_at(int x, int y, double now_ms) {
    ScriptStep move;
    move.kind = ScriptStep::Kind::Move;
    move.x = std::clamp(x, 0, kMaxMoveX);
    move.y = std::clamp(y, 0, kMaxMoveY);
    // Motion the program has not read yet only says where the pointer ends up.
    if (!mouse_.empty() && mouse_.back().step.kind == ScriptStep::Kind::Move) mouse_.pop_back();
    mouse_.push_back({move, now_ms});
}

void SessionRecorder::buttons(int mask, double now_ms) {
    resolve_key(now_ms);  // a script cannot hold a key through a click
    for (int button : {1, 2}) {
        const bool was_down = buttons_ & button, is_down = mask & button;
        if (was_down == is_down) continue;
        ScriptStep change;
        change.kind = is_down ? ScriptStep::Kind::Down : ScriptStep::Kind::Up;
        change.button = button;
        mouse_.push_back({change, now_ms});
    }
    buttons_ = mask & 3;
}

// A mouse step replays only once the program reads the mouse, so the mouse
// is written as the program reads it: a pointer the program never looks at
// cannot hold up the replay. A move that follows another within 50 ms waits
// for a later read, unless a button comes after it.
void SessionRecorder::mouse_read(double now_ms) {
    if (key_) return;  // the key comes first: it went down before
    std::size_t done = 0;
    for (; done < mouse_.size(); ++done) {
        const MouseEvent& event = mouse_[done];
        if (event.step.kind == ScriptStep::Kind::Move) {
            const bool last = done + 1 == mouse_.size();
            if (last && last_move_ && now_ms - last_move_->at_ms < kMoveEveryMs) break;
            write_move(event);
        } else {
            write_at(event.at_ms, script_line(event.step));
        }
    }
    mouse_.erase(mouse_.begin(), mouse_.begin() + static_cast<std::ptrdiff_t>(done));
}

void SessionRecorder::write_move(const MouseEvent& move) {
    if (last_move_ && last_move_->step.x == move.step.x && last_move_->step.y == move.step.y) return;
    write_at(move.at_ms, script_line(move.step));
    last_move_ = move;
}

// Mouse input the program never read had no effect, and is left out. A
// replay ends at the program's next look for input once every step is done,
// so a closing wait lets it run on after the last input, as the session did:
// a program that quits on a click still waits for the button to come up.
void SessionRecorder::finish(double now_ms) {
    if (finished_) return;
    finished_ = true;
    resolve_key(now_ms);
    mouse_.clear();
    write_at(std::max(now_ms, written_ms_ + kClosingWaitMs), "");
}

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Each line reaches the file at once; a write that fails is told once on
// standard error, and the session goes on.
class FileSink {
public:
    FileSink(std::FILE* file, std::string path) : file_(file, FileCloser{}), path_(std::move(path)) {}

    void operator()(const std::string& line) {
        const bool written = std::fprintf(file_.get(), "%s\n", line.c_str()) >= 0 && std::fflush(file_.get()) == 0;
        if (written || *failed_) return;
        *failed_ = true;
        std::fprintf(stderr, "cannot write the recording \"%s\": %s\n", path_.c_str(), std::strerror(errno));
    }

private:
    std::shared_ptr<std::FILE> file_;
    std::string path_;
    std::shared_ptr<bool> failed_ = std::make_shared<bool>(false);
};

}  // namespace

std::optional<SessionRecorder> record_to_file(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "we");
    if (!file) {
        error = "cannot write the recording \"" + path + "\": " + std::strerror(errno);
        return std::nullopt;
    }
    return SessionRecorder(FileSink(file, path));
}

}  // namespace pc::window
