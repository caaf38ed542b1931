// Reading script files: one step per line, "click" and "text" expanded into
// the steps they stand for.
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <limits>

#include "platform/runner/script_keys.h"
#include "platform/script.h"

namespace pc {
namespace {

constexpr int kMaxX = 320;
constexpr int kMaxY = 352;
constexpr int kMaxMs = 24 * 60 * 60 * 1000;  // a day of program time
constexpr double kClickMs = 100;

std::string quoted(std::string_view word) {
    return "\"" + std::string(word) + "\"";
}

std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        if (line[at] == ' ' || line[at] == '\t') {
            ++at;
            continue;
        }
        std::size_t end = line.find_first_of(" \t", at);
        if (end == std::string_view::npos) end = line.size();
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// One line being read: its words and the steps it gives.
class LineReader {
public:
    LineReader(int line, std::string_view text, std::vector<ScriptStep>& out)
        : line_(line), text_(text), words_(split_words(text)), out_(out) {}

    void read();

private:
    [[noreturn]] void fail(const std::string& message) const { throw ScriptError{line_, message}; }

    std::string_view step_name() const { return words_[0]; }
    void expect_words(std::size_t low, std::size_t high) const;
    int number(std::size_t word, int low, int high, std::string_view what) const;
    KeyStroke key(std::string_view name) const;
    int button(std::size_t word) const;

    ScriptStep& add(ScriptStep::Kind kind);
    void add_key(KeyStroke key) { add(ScriptStep::Kind::Key).key = key; }
    void add_move(std::size_t x_word);
    void add_wait(double ms) { add(ScriptStep::Kind::Wait).ms = ms; }

    void read_key();
    void read_text();
    void read_code();
    void read_scan();
    void read_hold();
    void read_wait();
    void read_button(ScriptStep::Kind kind);
    void read_click();
    void read_file(ScriptStep::Kind kind);
    void read_looks();
    void read_press();
    void read_mouse();

    int line_;
    std::string_view text_;
    std::vector<std::string_view> words_;
    std::vector<ScriptStep>& out_;
};

void LineReader::read() {
    const std::string_view name = step_name();
    if (name == "key") return read_key();
    if (name == "text") return read_text();
    if (name == "code") return read_code();
    if (name == "scan") return read_scan();
    if (name == "hold") return read_hold();
    if (name == "wait") return read_wait();
    if (name == "move") {
        expect_words(3, 3);
        return add_move(1);
    }
    if (name == "down") return read_button(ScriptStep::Kind::Down);
    if (name == "up") return read_button(ScriptStep::Kind::Up);
    if (name == "click") return read_click();
    if (name == "dump") return read_file(ScriptStep::Kind::Dump);
    if (name == "shot") return read_file(ScriptStep::Kind::Shot);
    if (name == "looks") return read_looks();
    if (name == "press") return read_press();
    if (name == "mouse") return read_mouse();
    if (name == "close") {
        expect_words(1, 1);
        return static_cast<void>(add(ScriptStep::Kind::Close));
    }
    fail("unknown step " + quoted(name));
}

void LineReader::expect_words(std::size_t low, std::size_t high) const {
    if (words_.size() < low) fail(quoted(step_name()) + ": missing argument");
    if (words_.size() > high) fail(quoted(step_name()) + ": extra word " + quoted(words_[high]));
}

int LineReader::number(std::size_t word, int low, int high, std::string_view what) const {
    const std::string_view text = words_[word];
    int value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.front() == '-' || stop != end || (error != std::errc() && error != std::errc::result_out_of_range)) {
        fail("bad number " + quoted(text));
    }
    if (error == std::errc::result_out_of_range || value < low || value > high) {
        fail(std::string(what) + " " + std::string(text) + " is out of range " + std::to_string(low) +
             ".." + std::to_string(high));
    }
    return value;
}

KeyStroke LineReader::key(std::string_view name) const {
    std::optional<KeyStroke> stroke = key_by_name(name);
    if (!stroke) fail("unknown key " + quoted(name));
    return *stroke;
}

int LineReader::button(std::size_t word) const {
    if (words_[word] == "left") return 1;
    if (words_[word] == "right") return 2;
    fail("unknown mouse button " + quoted(words_[word]) + " (left or right)");
}

ScriptStep& LineReader::add(ScriptStep::Kind kind) {
    ScriptStep& step = out_.emplace_back();
    step.kind = kind;
    step.line = line_;
    return step;
}

void LineReader::add_move(std::size_t x_word) {
    const int x = number(x_word, 0, kMaxX, "X");
    const int y = number(x_word + 1, 0, kMaxY, "Y");
    ScriptStep& step = add(ScriptStep::Kind::Move);
    step.x = x;
    step.y = y;
}

void LineReader::read_key() {
    expect_words(2, words_.size());
    for (std::size_t i = 1; i < words_.size(); ++i) add_key(key(words_[i]));
}

// Everything after the single space that follows "text" is typed, spaces
// included.
void LineReader::read_text() {
    const std::size_t start = text_.find("text") + 4;
    if (start >= text_.size() || text_[start] != ' ') fail("\"text\": missing text");
    const std::string_view rest = text_.substr(start + 1);
    if (rest.empty()) fail("\"text\": missing text");
    for (char c : rest) {
        std::optional<KeyStroke> stroke = key_for_character(c);
        if (!stroke) fail("\"text\": no key types the character code " + std::to_string(static_cast<uint8_t>(c)));
        add_key(*stroke);
    }
}

void LineReader::read_code() {
    expect_words(2, 2);
    const auto code = static_cast<uint8_t>(number(1, 1, 255, "character code"));
    add_key({code, scan_for_code(code)});
}

void LineReader::read_scan() {
    expect_words(2, 2);
    add_key({0, static_cast<uint8_t>(number(1, 1, 255, "scan code"))});
}

void LineReader::read_hold() {
    expect_words(3, 3);
    const KeyStroke stroke = key(words_[1]);
    ScriptStep& step = add(ScriptStep::Kind::Hold);
    step.key = stroke;
    step.ms = number(2, 0, kMaxMs, "MS");
}

void LineReader::read_wait() {
    expect_words(2, 2);
    add_wait(number(1, 0, kMaxMs, "MS"));
}

void LineReader::read_button(ScriptStep::Kind kind) {
    expect_words(2, 2);
    add(kind).button = button(1);
}

void LineReader::read_click() {
    expect_words(2, 4);
    if (words_.size() == 3) fail("\"click\": give both X and Y, or neither");
    const int pressed = button(1);
    if (words_.size() == 4) add_move(2);
    add(ScriptStep::Kind::Down).button = pressed;
    add_wait(kClickMs);
    add(ScriptStep::Kind::Up).button = pressed;
    add_wait(kClickMs);
}

void LineReader::read_file(ScriptStep::Kind kind) {
    expect_words(2, 2);
    add(kind).file = std::string(words_[1]);
}

void LineReader::read_looks() {
    expect_words(2, 2);
    add(ScriptStep::Kind::Looks).x = number(1, 0, std::numeric_limits<int>::max(), "N");
}

// "press K" as "key K" takes K; "press code N" and "press scan N" as "code"
// and "scan" do.
void LineReader::read_press() {
    expect_words(2, 3);
    KeyStroke stroke;
    if (words_[1] == "code" || words_[1] == "scan") {
        expect_words(3, 3);
        const bool code = words_[1] == "code";
        const auto value = static_cast<uint8_t>(number(2, 1, 255, code ? "character code" : "scan code"));
        stroke = code ? KeyStroke{value, scan_for_code(value)} : KeyStroke{0, value};
    } else {
        expect_words(2, 2);
        stroke = key(words_[1]);
    }
    add(ScriptStep::Kind::Press).key = stroke;
}

// "mouse COLUMN ROW BUTTONS": the driver's own units, so a recording gives
// back the very position the program read.
void LineReader::read_mouse() {
    expect_words(4, 4);
    const int column = number(1, 0, 2 * kMaxX, "COLUMN");
    const int row = number(2, 0, kMaxY, "ROW");
    const std::string_view held = words_[3];
    int mask = 0;
    if (held == "left") mask = 1;
    else if (held == "right") mask = 2;
    else if (held == "both") mask = 3;
    else if (held != "none") fail("unknown buttons " + quoted(held) + " (none, left, right or both)");
    ScriptStep& step = add(ScriptStep::Kind::Mouse);
    step.x = column;
    step.y = row;
    step.button = mask;
}

bool is_blank_or_comment(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == '#';
}

}  // namespace

std::string ScriptError::what() const {
    if (line <= 0) return "script: " + message;
    return "script:" + std::to_string(line) + ": " + message;
}

Script parse_script(std::string_view text) {
    Script script;
    int number = 0;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark some editors write
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++number;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (is_blank_or_comment(line)) continue;
        LineReader(number, line, script.steps).read();
    }
    return script;
}

Script load_script(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw ScriptError{0, "cannot read " + quoted(path) + ": " + std::strerror(errno)};
    std::string contents;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, got);
    const bool failed = std::ferror(file);
    const int error = errno;
    std::fclose(file);
    if (failed) throw ScriptError{0, "cannot read " + quoted(path) + ": " + std::strerror(error)};
    return parse_script(contents);
}

}  // namespace pc
