// What the emulated PC asks of the host that shows it (a window or a
// headless script runner), and what a host may do to the machine: press keys,
// move the mouse, read the screen and the DAC to present them.
//
// The program never sees this; the machine never sees SDL.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/pc/game_folder.h"
#include "platform/pc/pc.h"

namespace pc {

// A key as the BIOS buffer holds it: the character (0 for an extended key)
// and the scan code.
struct KeyStroke {
    uint8_t ascii = 0;
    uint8_t scan = 0;
    bool operator==(const KeyStroke&) const = default;
};

// What the program just looked at.
enum class Look {
    Keyboard,  // read key, discard pending keys, wait for key or time
    Mouse,     // read mouse, read buttons
    Tick,      // tick byte, seconds since midnight
};

class Host {
public:
    virtual ~Host() = default;

    // Program time in milliseconds since the run started (midnight).
    virtual double now_ms() const = 0;

    // The program looked at input or the clock. Headless: advance the
    // virtual clock by a small step and hand over script input as its pacing
    // says. Window: take in events, present a frame when one is due, and
    // sleep rather than spin while the program only waits.
    // May throw ProgramEnd (the script ran out, the window was closed).
    virtual void on_look(Look what) = 0;

    // The program waits ms of program time. With wake_on_key the wait ends
    // early as soon as the BIOS keyboard buffer holds a key.
    virtual void pause(double ms, bool wake_on_key) = 0;

    // The speaker: a square wave at that frequency for that long.
    virtual void sound(double frequency_hz, double ms) = 0;
    virtual void bell() = 0;

    // The program is about to end; a window host closes its window.
    virtual void shutdown() {}

    // The run ended with this exit status; shutdown() comes next.
    virtual void run_ended(int status) { (void)status; }

    // Where this host keeps backups unless --backups names a folder: the
    // window in the user's state folder; nothing (none kept) headless and
    // in the page. The runner hands it to the game folder it makes.
    virtual std::optional<std::string> default_backup_folder() const { return std::nullopt; }

    // Something the person should know though the program goes on (a backup
    // that could not be kept, told by the game folder the runner made):
    // the window shows it in its title for a few seconds. Standard error
    // has it already.
    virtual void notice(const std::string& text) { (void)text; }

    // A support file is missing or of the wrong size; the line says how to
    // get ours ("drevin init DIR"). The window shows it as a notice; a host
    // with a way of its own to put them back says that instead.
    virtual void support_file_problem(const std::string& line) { notice(line); }

    // A key went into the BIOS keyboard buffer: a press, or a repeat of a
    // held key (a recording host writes down where the program saw it).
    virtual void key_stored(KeyStroke /*key*/) {}

    // The program time up to which the host has handed over every key
    // event; a held key repeats only up to then. A host whose events may
    // arrive late while the program runs on (the page's worker, while the
    // page is busy) says so here, so a release that comes late still ends
    // the key where the person let go, before any repeat after it.
    virtual double keys_known_until_ms() const { return now_ms(); }
};

struct MachineOptions {
    bool mouse_present = true;
    int video_mode = 3;        // what the video-mode query reports at start
    std::FILE* log = nullptr;  // the event log, or none
    // Where every change to a file of the game folder goes (the one place
    // that makes the host makes the real one); none: every change is
    // refused with "Path/File access error".
    std::shared_ptr<GameFolder> game_folder = {};
    bool echo_text_to_stdout = true;
    bool stdout_is_terminal = false;
};

// A fresh machine (screen, DAC, keyboard, mouse, files, clock state) driven
// by this host. The host must outlive the run.
void install_host(Host* host, const MachineOptions& options);
Host& host();

// An event log line ("mode 13h", "print ...", "tone ...", "exit 0").
void log_event(const std::string& line);

// ------------------------------------------------------------- keyboard ----

// A key goes down: it enters the buffer (a full buffer of 15 drops it with a
// beep) and, while held, repeats as the typematic setting says. The host's
// own key repeat is never passed on: call this once per real press.
void key_down(KeyStroke key);
void key_up(KeyStroke key);
// The same at the program time the host's event says it happened (no later
// than now): a release that reaches a busy host late still ends the key's
// repeats where the person let go, so a key held 60 ms counts as 60 ms.
void key_down_at(KeyStroke key, double at_ms);
void key_up_at(KeyStroke key, double at_ms);
// A press and release at once.
void key_press(KeyStroke key);
// Ctrl+Break, as the BIOS handles it: the buffer is emptied and the word
// 0000h goes in (character 0, scan 0). key_down of KeyStroke{} does the same,
// so a recorded or scripted Break replays as one.
void ctrl_break();
// Alt held with a keypad digit: the BIOS keeps the decimal code it composes
// (modulo 256) and puts nothing in the buffer. When Alt goes up, a code that
// is not 0 goes in as that character with scan 0 (Alt+6,5 types "A"). Any
// other key pressed meanwhile starts the code afresh.
void alt_keypad_digit(int digit);
void alt_released();
int keys_waiting();  // keys in the BIOS buffer
// Count of keys that have left the buffer (read or discarded) so far.
uint64_t keys_taken();
// The typematic repeats of a held key that are due by the host's clock enter
// the buffer now. The machine does this at every look and after every pause;
// a host may call it while it pauses with wake_on_key, so a repeat ends the
// wait as a fresh press would.
void keyboard_catch_up();

// ---------------------------------------------------------------- mouse ----

// Absolute: driver column and row, clamped into the driver's ranges.
void mouse_move_to(int column, int row);
// Relative host motion in mickeys, scaled by the driver's sensitivity and
// double-speed threshold, then clamped (a captured pointer). Sensitivity 50
// moves one driver unit a mickey; motion faster than the threshold (mickeys
// a second on the host's clock) counts twice; fractions carry over.
void mouse_move_by(int dx, int dy);
void mouse_set_buttons(int mask);  // bit 0 left, bit 1 right
// The buttons a person holds (an interactive host's input): as
// mouse_set_buttons, except that a press the program has not read yet stays
// down until its next read of the buttons, and its release comes after that
// read, so a click shorter than the program's pass is still seen once. A
// read of the mouse counts as one only in a program that polls with reads
// of the mouse alone (not right after a read of the buttons). A press the
// program has read is not lengthened. Scripts use mouse_set_buttons: their
// `down` and `up` mean what they say.
void mouse_buttons_from_person(int mask);
bool mouse_driver_present();
bool mouse_pointer_visible();  // the driver's show/hide counter is 0
int mouse_column();            // driver position
int mouse_row();
int mouse_buttons();  // the buttons down: bit 0 left, bit 1 right

// --------------------------------------------------------- presentation ----

VideoMode current_mode();
const uint8_t* screen_pixels();  // 320 x 200, one colour number a byte
struct Rgb {
    uint8_t r, g, b;  // 0..63
};
Rgb dac_register(int reg);
// Text screen of the text modes (80 x 25 in mode 3 and 10h): character and
// colour per cell, row by row.
struct TextCell {
    uint8_t ch = ' ';
    uint8_t colour = 7;
};
const TextCell* text_cells();
// The machine's own 8 x 8 character: one byte a row, bit 7 the left pixel.
// The window draws the text modes with it.
const std::array<uint8_t, 8>& text_glyph(uint8_t code);
int text_columns();
int text_rows();
// Grows whenever the screen, the text screen, the DAC or the mode changes,
// so a host presents only when something did.
uint64_t display_version();
// The bounding box of pixels changed since the last call (x2 < x1 when none).
struct DirtyRect {
    int x1, y1, x2, y2;
};
DirtyRect take_dirty_rect();

// True while the fatal error report waits for its key (a headless script
// that runs out then ends with status 1, not 3).
bool in_fatal_report();

// The 64 768-byte screen dump: 64 000 pixels (all 0 outside mode 13h), then
// registers 0..255 as red, green, blue.
std::string screen_dump();

}  // namespace pc
