// Reading script files: one step per line, "click" and "text" expanded into
// the steps they stand for.
#include "platform/runner/script.h"

#include <stdio.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/types.h>

#include "formats/text_lines.h"
#include "platform/runner/script_keys.h"

namespace pc::runner {
namespace {

// The limits are themselves allowed values. Even twice kMaxX, the bound for mouse columns, fits
// the 16 bits that pack_point keeps for a coordinate.
constexpr int kMaxX = 320;
constexpr int kMaxY = 352;
constexpr int kMaxMs = 24 * 60 * 60 * 1000;  // a day of program time
// A click waits this long after the button goes down and again after it comes up.
constexpr uint32_t kClickMs = 100;

std::string quoted(std::string_view word) { return "\"" + std::string(word) + "\""; }

// One line being read: its words and the steps it gives.
class LineReader {
public:
    // The text and its words are views, so the line's buffer must outlive the reader. The steps go
    // straight into the caller's list.
    LineReader(int line, std::string_view text, ScriptSteps& out)
        : line_(line), text_(text), words_(formats::split_words(text)), out_(out) {}

    void read();

private:
    // Never returns, which is why a function such as button may end with it and give no value.
    [[noreturn]] void fail(const std::string& message) const { throw ScriptError{line_, message}; }

    // Needs at least one word; read_line drops blank lines before it makes a reader.
    std::string_view step_name() const { return words_[0]; }
    void expect_words(std::size_t low, std::size_t high) const;
    int number(std::size_t word, int low, int high, std::string_view what) const;
    KeyStroke key(std::string_view name) const;
    int button(std::size_t word) const;

    ScriptStep step(ScriptStep::Kind kind) const;
    void add_key(KeyStroke key) {
        ScriptStep s = step(ScriptStep::Kind::Key);
        s.key = key;
        out_.push_back(s);
    }
    void add_move(std::size_t x_word);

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
    ScriptSteps& out_;
};

// Picks the reader by the first word. Each reader checks the number of words before it touches an
// argument. Steps already added when a later word fails do no harm, as the throw discards the
// whole Script being built.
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
        return out_.push_back(step(ScriptStep::Kind::Close));
    }
    fail("unknown step " + quoted(name));
}

// Both bounds count the step's name, so "wait 50" has 2 words. The word named as extra is the
// first one past the upper bound.
void LineReader::expect_words(std::size_t low, std::size_t high) const {
    if (words_.size() < low) fail(quoted(step_name()) + ": missing argument");
    if (words_.size() > high) fail(quoted(step_name()) + ": extra word " + quoted(words_[high]));
}

// The caller must have checked that the word exists. A number too large for an int has its digits
// read to the end, so it is reported as out of range like any other large number; a minus sign or
// trailing letters make it a bad number.
int LineReader::number(std::size_t word, int low, int high, std::string_view what) const {
    const std::string_view text = words_[word];
    int value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.front() == '-' || stop != end || (error != std::errc() && error != std::errc::result_out_of_range)) {
        fail("bad number " + quoted(text));
    }
    if (error == std::errc::result_out_of_range || value < low || value > high) {
        fail(std::string(what) + " " + std::string(text) + " is out of range " + std::to_string(low) + ".." +
             std::to_string(high));
    }
    return value;
}

KeyStroke LineReader::key(std::string_view name) const {
    std::optional<KeyStroke> stroke = key_by_name(name);
    if (!stroke) fail("unknown key " + quoted(name));
    return *stroke;
}

// The values are the same bits that read_mouse combines: 1 for left, 2 for right.
int LineReader::button(std::size_t word) const {
    if (words_[word] == "left") return 1;
    if (words_[word] == "right") return 2;
    fail("unknown mouse button " + quoted(words_[word]) + " (left or right)");
}

ScriptStep LineReader::step(ScriptStep::Kind kind) const {
    ScriptStep s;
    s.kind = kind;
    s.line = line_;
    return s;
}

// x_word is the place of X in the line, and Y is the word after it. The caller has checked that
// both are there.
void LineReader::add_move(std::size_t x_word) {
    ScriptStep s = step(ScriptStep::Kind::Move);
    s.x = number(x_word, 0, kMaxX, "X");
    s.y = number(x_word + 1, 0, kMaxY, "Y");
    out_.push_back(s);
}

// The upper bound is the line's own length, so any number of keys may follow; each becomes a step
// of its own, in order.
void LineReader::read_key() {
    expect_words(2, words_.size());
    for (std::size_t i = 1; i < words_.size(); ++i) add_key(key(words_[i]));
}

// Everything after the single space that follows "text" is typed, spaces
// included.
void LineReader::read_text() {
    // Works on the raw line, because splitting it into words would lose the spaces. Only blanks
    // can stand before the step's name, so the first match is the name itself, and 4 is its
    // length.
    const std::size_t start = text_.find("text") + 4;
    if (start >= text_.size() || text_[start] != ' ') fail("\"text\": missing text");
    // Just one space is dropped: with two spaces before "hi", the steps are a space, h and i.
    const std::string_view rest = text_.substr(start + 1);
    if (rest.empty()) fail("\"text\": missing text");
    for (char c : rest) {
        std::optional<KeyStroke> stroke = key_for_character(c);
        // The cast keeps codes above 127 positive in the message where char is signed: 233 rather
        // than -23.
        if (!stroke) fail("\"text\": no key types the character code " + std::to_string(static_cast<uint8_t>(c)));
        add_key(*stroke);
    }
}

void LineReader::read_code() {
    expect_words(2, 2);
    // The range ends at 255, so the cast to a byte loses nothing.
    const auto code = static_cast<uint8_t>(number(1, 1, 255, "character code"));
    add_key({code, scan_for_code(code)});
}

void LineReader::read_scan() {
    expect_words(2, 2);
    // The character code stays 0, so the step carries a scan code alone.
    add_key({0, static_cast<uint8_t>(number(1, 1, 255, "scan code"))});
}

void LineReader::read_hold() {
    expect_words(3, 3);
    ScriptStep s = step(ScriptStep::Kind::Hold);
    s.key = key(words_[1]);
    s.ms = number(2, 0, kMaxMs, "MS");
    out_.push_back(s);
}

void LineReader::read_wait() {
    expect_words(2, 2);
    ScriptStep s = step(ScriptStep::Kind::Wait);
    s.ms = number(1, 0, kMaxMs, "MS");
    out_.push_back(s);
}

void LineReader::read_button(ScriptStep::Kind kind) {
    expect_words(2, 2);
    ScriptStep s = step(kind);
    s.button = button(1);
    out_.push_back(s);
}

// Either "click left" or "click left 10 20". Three words lie within the bounds given to
// expect_words, so a lone X gets its own message.
void LineReader::read_click() {
    expect_words(2, 4);
    if (words_.size() == 3) fail("\"click\": give both X and Y, or neither");
    const int pressed = button(1);
    const bool move = words_.size() == 4;
    const int x = move ? number(2, 0, kMaxX, "X") : 0;
    const int y = move ? number(3, 0, kMaxY, "Y") : 0;
    // Handed over as one click instead of four or five steps; the iterator unfolds it when the
    // steps are read.
    out_.push_click(pressed, move, x, y, line_);
}

void LineReader::read_file(ScriptStep::Kind kind) {
    expect_words(2, 2);
    ScriptStep s = step(kind);
    s.file = std::string(words_[1]);
    out_.push_back(s);
}

void LineReader::read_looks() {
    expect_words(2, 2);
    ScriptStep s = step(ScriptStep::Kind::Looks);
    // The count travels in x, the field that push_back and the iterator use for this kind.
    s.x = number(1, 0, std::numeric_limits<int>::max(), "N");
    out_.push_back(s);
}

// "press K" as "key K" takes K; "press code N" and "press scan N" as "code"
// and "scan" do.
void LineReader::read_press() {
    // Wide enough for both forms at first, then narrowed once the second word is known. So "press
    // code" lacks an argument, and "press" with two key names has an extra word.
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
    ScriptStep s = step(ScriptStep::Kind::Press);
    s.key = stroke;
    out_.push_back(s);
}

// "mouse COLUMN ROW BUTTONS": the driver's own units, so a recording gives
// back the very position the program read.
void LineReader::read_mouse() {
    expect_words(4, 4);
    // Columns run to twice kMaxX, unlike the X of a move; rows share the limit of Y.
    const int column = number(1, 0, 2 * kMaxX, "COLUMN");
    const int row = number(2, 0, kMaxY, "ROW");
    const std::string_view held = words_[3];
    // One bit for each button held: 1 left, 2 right, 3 both, 0 none.
    int mask = 0;
    if (held == "left")
        mask = 1;
    else if (held == "right")
        mask = 2;
    else if (held == "both")
        mask = 3;
    else if (held != "none")
        fail("unknown buttons " + quoted(held) + " (none, left, right or both)");
    ScriptStep s = step(ScriptStep::Kind::Mouse);
    s.x = column;
    s.y = row;
    s.button = mask;
    out_.push_back(s);
}

// A comment may be indented, but "#" counts only as the first character that is not blank. Later
// in a line it belongs to the step.
bool is_blank_or_comment(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == '#';
}

}  // namespace

std::string ScriptError::what() const {
    if (line <= 0) return "script: " + message;
    return "script:" + std::to_string(line) + ": " + message;
}

namespace {

// Reads one line of a script into its steps; `number` counts from 1.
void read_line(std::string_view line, int number, Script& script) {
    // The caller has cut the line feed already. Without this, a file with CR LF line ends would
    // hand the carriage return to "text" as a character to type.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (is_blank_or_comment(line)) return;
    LineReader(number, line, script.steps).read();
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // some editors write one

}  // namespace

// Blank and comment lines are counted too, so the numbers in errors match an editor's. A final
// line feed leaves the text empty and adds no further line.
Script parse_script(std::string_view text) {
    Script script;
    int number = 0;
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        // Without a line feed, end is npos and substr takes all that is left, so the last line
        // needs no line end.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        read_line(line, ++number, script);
    }
    return script;
}

// Line by line, so only the steps stay in memory, never the whole text.
Script load_script(const std::string& path) {
    // "b" reads the bytes unchanged; "e" asks glibc to close the file on exec, so a program
    // started meanwhile does not inherit it.
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file) throw ScriptError{0, "cannot read " + quoted(path) + ": " + std::strerror(errno)};
    Script script;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    int number = 0;
    try {
        // getline reuses and grows one buffer, so a line's view lasts for one round only. It gives
        // -1 both at the end and on a read error; ferror tells them apart after the loop.
        for (ssize_t got; (got = ::getline(&buffer, &capacity, file)) > 0;) {
            std::string_view line(buffer, static_cast<std::size_t>(got));
            if (line.ends_with('\n')) line.remove_suffix(1);
            if (number == 0 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
            read_line(line, ++number, script);
        }
    } catch (...) {
        // A bad line throws out of read_line. The buffer and the file have no destructor to
        // release them, so both are let go before the error travels on.
        std::free(buffer);
        std::fclose(file);
        throw;
    }
    std::free(buffer);
    const bool failed = std::ferror(file);
    // Kept before fclose, which may set errno itself.
    const int error = errno;
    std::fclose(file);
    if (failed) throw ScriptError{0, "cannot read " + quoted(path) + ": " + std::strerror(error)};
    return script;
}

// ------------------------------------------------------------ the steps ----

namespace {

// What a record holds; a Line record only sets the line number of the
// records after it (when the step from the previous one does not fit).
enum RecordKind : uint8_t {
    kKey,
    kHold,
    kWait,
    kMove,
    kDown,
    kUp,
    kDump,
    kShot,
    kClick,
    kLine,
    kLooks,
    kPress,
    kMouse,
    kClose
};

constexpr int kClickParts = 5;  // move, down, wait, up, wait

// Records hold whole milliseconds: 1.5 becomes 2, and zero or less becomes 0.
uint32_t whole_ms(double ms) { return ms <= 0 ? 0 : static_cast<uint32_t>(std::lround(ms)); }

// X takes the low 16 bits and Y the high ones: 320 and 100 give 100 * 65536 + 320 = 6553920. The
// iterator's operator* takes them apart again.
uint32_t pack_point(int x, int y) {
    return static_cast<uint32_t>(x & 0xFFFF) | (static_cast<uint32_t>(y & 0xFFFF) << 16);
}

}  // namespace

// Every write goes through here. Storage with more than one holder is copied first, so the other
// holders keep their steps unchanged; a list without storage gets its first.
ScriptSteps::Storage& ScriptSteps::own() {
    if (!storage_) {
        storage_ = std::make_shared<Storage>();
    } else if (storage_.use_count() > 1) {
        storage_ = std::make_shared<Storage>(*storage_);
    }
    return *storage_;
}

// Reading creates no storage: a list that was never written to shows one shared empty deque.
const std::deque<ScriptSteps::Record>& ScriptSteps::records() const {
    static const std::deque<Record> none;
    return storage_ ? storage_->records : none;
}

void ScriptSteps::add(Record record, int line, std::size_t steps) {
    Storage& s = own();
    const int delta = line - s.last_line;
    if (delta < 0 || delta > 255) {
        Record mark;
        mark.kind = kLine;
        mark.value = static_cast<uint32_t>(line);
        s.records.push_back(mark);
    } else {
        record.line_step = static_cast<uint8_t>(delta);
    }
    s.records.push_back(record);
    s.last_line = line;
    s.count += steps;
}

// Packs a step into a record: a number, point or file index in value, and two bytes in a and b. A
// new kind needs a matching case in the iterator's operator*.
void ScriptSteps::push_back(const ScriptStep& step) {
    Record r;
    using Kind = ScriptStep::Kind;
    switch (step.kind) {
        case Kind::Key: r.kind = kKey; break;
        case Kind::Hold:
            r.kind = kHold;
            r.value = whole_ms(step.ms);
            break;
        case Kind::Wait:
            r.kind = kWait;
            r.value = whole_ms(step.ms);
            break;
        case Kind::Move:
            r.kind = kMove;
            r.value = pack_point(step.x, step.y);
            break;
        case Kind::Down: r.kind = kDown; break;
        case Kind::Up: r.kind = kUp; break;
        case Kind::Dump:
        case Kind::Shot:
            r.kind = step.kind == Kind::Dump ? kDump : kShot;
            // The index is taken before the name is added, so it is the place the name will have.
            // The record holds only this index.
            r.value = static_cast<uint32_t>(own().files.size());
            own().files.push_back(step.file);
            break;
        case Kind::Looks:
            r.kind = kLooks;
            r.value = static_cast<uint32_t>(step.x);
            break;
        case Kind::Press: r.kind = kPress; break;
        case Kind::Mouse:
            r.kind = kMouse;
            r.value = pack_point(step.x, step.y);
            break;
        case Kind::Close: r.kind = kClose; break;
    }
    // The byte a serves two purposes: the button for these kinds, the character code for the
    // others. The iterator tells them apart by the record's kind.
    const bool buttons = step.kind == Kind::Down || step.kind == Kind::Up || step.kind == Kind::Mouse;
    r.a = buttons ? static_cast<uint8_t>(step.button) : step.key.ascii;
    r.b = step.key.scan;
    add(r, step.line, 1);
}

void ScriptSteps::push_click(int button, bool move, int x, int y, int line) {
    Record r;
    r.kind = kClick;
    r.value = pack_point(x, y);
    r.a = static_cast<uint8_t>(button);
    // b says whether the click has a point. Without one, value is unused and the click counts as 4
    // steps instead of 5.
    r.b = move ? 1 : 0;
    add(r, line, move ? kClickParts : kClickParts - 1);
}

// Settling at once moves past a Line record at the front, so the iterator can be read straight
// away. It keeps a pointer to the list, which must outlive it.
ScriptSteps::const_iterator::const_iterator(const ScriptSteps* steps, std::size_t record)
    : steps_(steps), record_(record) {
    settle();
}

// Arriving at a record: its line, and its first step (a click without a
// point has no move, so it starts at the down).
void ScriptSteps::const_iterator::settle() {
    part_ = 0;
    // At the end of the records the loop stops by itself, and record_ stays equal to their number.
    while (record_ < steps_->records().size()) {
        const Record& r = steps_->records()[record_];
        if (r.kind != kLine) {
            // The line is a running sum, so it is right only for an iterator that has passed every
            // record before this one.
            line_ += r.line_step;
            if (r.kind == kClick && r.b == 0) part_ = 1;
            return;
        }
        line_ = static_cast<int>(r.value);
        ++record_;
    }
}

// Inside a click only the part moves on, from 0 to 4, while the record stays; after the last part
// the next record is settled on.
ScriptSteps::const_iterator& ScriptSteps::const_iterator::operator++() {
    const Record& r = steps_->records()[record_];
    if (r.kind == kClick && part_ < kClickParts - 1) {
        ++part_;
        return *this;
    }
    ++record_;
    settle();
    return *this;
}

ScriptStep ScriptSteps::const_iterator::operator*() const {
    const Record& r = steps_->records()[record_];
    ScriptStep step;
    step.line = line_;
    using Kind = ScriptStep::Kind;
    // The reverse of pack_point, worked out for every kind but used only where value holds a
    // point.
    const int x = static_cast<int>(r.value & 0xFFFF), y = static_cast<int>(r.value >> 16);
    switch (r.kind) {
        case kKey:
            step.kind = Kind::Key;
            step.key = {r.a, r.b};
            break;
        case kHold:
            step.kind = Kind::Hold;
            step.key = {r.a, r.b};
            step.ms = r.value;
            break;
        case kWait:
            step.kind = Kind::Wait;
            step.ms = r.value;
            break;
        case kMove:
            step.kind = Kind::Move;
            step.x = x;
            step.y = y;
            break;
        case kDown:
            step.kind = Kind::Down;
            step.button = r.a;
            break;
        case kUp:
            step.kind = Kind::Up;
            step.button = r.a;
            break;
        case kDump:
        case kShot:
            step.kind = r.kind == kDump ? Kind::Dump : Kind::Shot;
            step.file = steps_->storage_->files[r.value];
            break;
        case kLooks:
            step.kind = Kind::Looks;
            step.x = static_cast<int>(r.value);
            break;
        case kPress:
            step.kind = Kind::Press;
            step.key = {r.a, r.b};
            break;
        case kMouse:
            step.kind = Kind::Mouse;
            step.x = x;
            step.y = y;
            step.button = r.a;
            break;
        case kClose: step.kind = Kind::Close; break;
        case kClick:
            // Parts 2 and 4, after the down and after the up, are the waits and fall to the
            // default.
            switch (part_) {
                case 0:
                    step.kind = Kind::Move;
                    step.x = x;
                    step.y = y;
                    break;
                case 1:
                    step.kind = Kind::Down;
                    step.button = r.a;
                    break;
                case 3:
                    step.kind = Kind::Up;
                    step.button = r.a;
                    break;
                default:
                    step.kind = Kind::Wait;
                    step.ms = kClickMs;
                    break;
            }
            break;
    }
    return step;
}

// A click unfolds to several steps and a Line record to none, so an index cannot be turned into a
// record directly. The walk starts at the beginning each time, which makes an iterator the better
// choice for a loop. index must be below the number of steps.
ScriptStep ScriptSteps::operator[](std::size_t index) const {
    auto it = begin();
    for (std::size_t i = 0; i < index; ++i) ++it;
    return *it;
}

}  // namespace pc::runner
