#include "platform/sdl/session_recorder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/pc/rounding.h"
#include "platform/runner/script_keys.h"
#include "state/session_journal.h"

namespace pc::sdl {

namespace {

// The program reads a character key as its character alone, so any key with
// that character stands for it; a key without one is told by its scan code.
bool stands_for(KeyStroke named, KeyStroke key) { return key.ascii != 0 ? named.ascii == key.ascii : named == key; }

// A name that `key` and `hold` take for this key, or nothing.
std::optional<std::string> key_name(KeyStroke key) {
    static const std::vector<std::string_view> names = runner::key_names();
    for (std::string_view name : names) {
        const std::optional<KeyStroke> named = runner::key_by_name(name);
        if (named && stands_for(*named, key)) return std::string(name);
    }
    if (key.ascii == 0) return std::nullopt;
    const std::string character(1, static_cast<char>(key.ascii));
    if (runner::key_by_name(character)) return character;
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

std::string script_line(const runner::ScriptStep& step) {
    using Kind = runner::ScriptStep::Kind;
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
        case Kind::Looks: return "looks " + std::to_string(step.x);
        case Kind::Press: {
            const std::string key = key_line(step.key);
            return key.empty() ? "" : "press " + (key.starts_with("key ") ? key.substr(4) : key);
        }
        case Kind::Mouse: {
            static constexpr const char* kButtons[] = {"none", "left", "right", "both"};
            return "mouse " + std::to_string(step.x) + " " + std::to_string(step.y) + " " + kButtons[step.button & 3];
        }
        case Kind::Close: return "close";
    }
    return "";
}

SessionRecorder::SessionRecorder(LineSink sink) : sink_(std::move(sink)) {}

void SessionRecorder::write(const std::string& line) {
    if (!line.empty()) sink_(line);
}

// The looks since the last line, then the line. A count too large for one
// step (a session left alone for months) takes several.
void SessionRecorder::write_at(uint64_t look, const std::string& line) {
    constexpr uint64_t kMaxLooks = std::numeric_limits<int>::max();
    while (look > written_look_) {
        const uint64_t gap = std::min(look - written_look_, kMaxLooks);
        write("looks " + std::to_string(gap));
        written_look_ += gap;
    }
    write(line);
}

void SessionRecorder::copy_script(const runner::Script& script) {
    note("the script replayed first");
    for (const runner::ScriptStep& step : script.steps) write(script_line(step));
    note("the person at the window");
    recording_ = false;
}

void SessionRecorder::script_done(uint64_t look) {
    if (recording_) return;
    recording_ = true;
    written_look_ = look;
    if (held_look_ == look) {
        for (const std::string& line : held_) write(line);
    }
    held_.clear();
}

// Until the script is done only the latest look is kept: the person's input
// at the very look where the script ends belongs to the recording.
void SessionRecorder::record_at(uint64_t look, const std::string& line) {
    if (finished_) return;
    if (recording_) return write_at(look, line);
    if (look != held_look_) held_.clear();
    held_look_ = look;
    held_.push_back(line);
}

void SessionRecorder::note(const std::string& text) { write("# " + text); }

void SessionRecorder::key_stored(KeyStroke key, uint64_t look) {
    runner::ScriptStep press;
    press.kind = runner::ScriptStep::Kind::Press;
    press.key = key;
    record_at(look, script_line(press));
}

// The script's reads need no step: the replay gets their mouse from it.
void SessionRecorder::mouse_read(MouseSeen seen, uint64_t look) {
    if (finished_ || mouse_ == seen) return;
    mouse_ = seen;
    if (!recording_) return;
    runner::ScriptStep mouse;
    mouse.kind = runner::ScriptStep::Kind::Mouse;
    mouse.x = seen.column;
    mouse.y = seen.row;
    mouse.button = seen.buttons;
    record_at(look, script_line(mouse));
}

void SessionRecorder::closed(uint64_t look) {
    if (!recording()) return;
    finished_ = true;
    write_at(look, "close");
    note("the window was closed here");
}

// One look more than the program made: the replay never gets past it, and
// ends where the program ends.
void SessionRecorder::finish(uint64_t look) {
    if (finished_) return;
    finished_ = true;
    if (!recording_) return;
    note("the program ended itself");
    write_at(look + 1, "");
}

std::optional<SessionRecorder> record_to_file(const std::string& path, std::string& error) {
    std::shared_ptr<state::LineFile> file = state::LineFile::create(path, "the recording", 0666, error);
    if (!file) return std::nullopt;
    return SessionRecorder([file](const std::string& line) { file->write(line); });
}

}  // namespace pc::sdl
