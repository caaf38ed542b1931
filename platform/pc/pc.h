// The emulated PC: every service the two programs take from the machine they
// run on (VGA mode 13h and its DAC, the BIOS keyboard buffer and tick, the
// keyboard controller, the PC speaker, DOS files and find, image files, the
// INT 33h mouse driver, running another program, the fatal error report).
//
// Programs call these as plain procedures. The machine is one process-wide
// instance; the host that shows it (window or headless script) is installed
// with pc::install_host() in host.h, and gets its turn at every "look" the
// program takes at the keyboard, the mouse or the clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pc {

// ---------------------------------------------------------------- ending ----

// Thrown by end_program(), run_program() and the fatal error report; caught
// by the host's main. Program code never catches it.
struct ProgramEnd {
    int status = 0;
};

// The platform's errors, with the texts the fatal error report shows.
enum class Error {
    IllegalFunctionCall,  // "Illegal function call"
    FileNotFound,         // "File not found"
    BadFileMode,          // "Bad file mode"
    DiskFull,             // "Disk full"
    PathFileAccess,       // "Path/File access error"
};
std::string_view error_text(Error e);

// The error's text, then "Hit any key to return to system", on the screen and
// on standard error; after a key the run ends with status 1.
[[noreturn]] void fatal_error(Error e);

// All files are closed and control returns to DOS with this status.
[[noreturn]] void end_program(int status = 0);

// A support file the program checked for at start is missing (or has the
// wrong size). The program's own text screen says so as it always did; this
// adds one line of the host's, on standard error and where the person looks
// (the window's title): how to get the support files we ship.
void tell_support_file_problem(std::string_view name, bool missing);

// What the PC does in place of the program a program runs: nothing of the
// folder is ever executed.
enum class StandIn {
    StartMode,     // the display goes back to the mode the run started in
    ModeRestorer,  // the game's mode-restoring program, built in: the host's display gets its usual state back
};
// This program ends and the named program runs in its place; the run ends
// with status 0. The named file only has to be there; the program says what
// it is, and the PC does that.
[[noreturn]] void run_program(std::string_view name, StandIn stand_in = StandIn::StartMode);

// --------------------------------------------------------------- display ----

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;

enum class VideoMode : int { Text80 = 3, Ega640x350 = 0x10, Vga320x200 = 0x13 };

// Mode 13h: 320 x 200, 256 colours, cleared to 0, the standard VGA start-up
// palette loaded, text cells 40 x 25.
void set_graphics_mode();
// The 640 x 350 16-colour mode: text output 80 x 25.
void set_ega_mode();
// The 80 x 25 colour text mode.
void set_text_mode();

struct VideoState {
    int mode;     // AL
    int columns;  // AH
    int page;     // BH
};
// BIOS video service 0Fh. Reports the --video-mode value until a mode is set.
VideoState query_video_mode();

// Every pixel 0; the text position back to row 1, column 1.
void clear_screen();
void set_pixel(int x, int y, int colour);                    // outside the screen: ignored
int read_pixel(int x, int y);                                // outside the screen: -1
void draw_line(int x1, int y1, int x2, int y2, int colour);  // clipped
void draw_box(int x1, int y1, int x2, int y2, int colour);   // the four sides
void fill_box(int x1, int y1, int x2, int y2, int colour);   // edges included

// Image blocks live in the programs' own arrays of 16-bit elements, laid out
// byte for byte: width in bits (8 x w), height, then w x h colour bytes.
// A buffer smaller than 4 + w x h bytes: "Illegal function call".
void capture_block(int x1, int y1, int x2, int y2, std::span<int16_t> buffer);
enum class DrawMode { Copy, Xor };
// A block reaching outside the screen: "Illegal function call".
void draw_block(int x, int y, std::span<const int16_t> buffer, DrawMode mode);
// 16-bit elements needed for a w x h block.
constexpr std::size_t block_elements(int w, int h) { return static_cast<std::size_t>(4 + w * h + 1) / 2; }

// ---------------------------------------------------------------- palette ----

// The register takes the colour at once. The platform's form of a colour is
// one 32-bit number: red + 256 x green + 65536 x blue (each 0..63).
void set_palette_register(int reg, int32_t colour);
inline void set_palette_register(int reg, int red, int green, int blue) {
    set_palette_register(reg, red + 256 * green + 65536 * blue);
}

// The DAC's ports. The index steps to the next register after every third
// data byte.
constexpr uint16_t kDacReadIndex = 0x3C7;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
void port_write(uint16_t port, uint8_t value);
uint8_t port_read(uint16_t port);

// --------------------------------------------------------------- text out ----

void set_text_position(int row, int column);  // counted from 1
void set_text_colour(int colour);
// The platform's own 8 x 8 characters from the text position on; each fills
// its whole cell (glyph in the text colour on colour 0). A line end moves to
// column 1 of the next row; at the bottom the screen scrolls up. In the text
// modes the text also goes to standard output.
void print_text(std::string_view text, bool line_end);

// ------------------------------------------------- keyboard, sound, time ----

// "" when no key is waiting; one character; or two, "\0" + scan code, for an
// extended key. Never waits.
std::string read_key();
// The buffer's tail is copied to its head: every waiting key is gone.
void discard_pending_keys();
// Keyboard controller data port 60h: the typematic command F3h, then the
// rate/delay byte.
void keyboard_port_write(uint8_t value);

// The low byte of the BIOS tick count at 0040:006C, 18.2 ticks a second.
uint8_t tick_byte();
// Single-precision seconds since midnight, in steps of one tick.
float seconds_since_midnight();
// Returns after that many seconds or at the first key press; that key stays
// waiting in the buffer.
void wait_for_key_or_time(double seconds);
// A wait on the platform clock: ms of program time pass with nothing done.
// The calibrated delay is built on this.
void pause_ms(double ms);

void seed_random(double seed);
float next_random();  // [0, 1)

// The PC speaker sounds that tone for that many ticks (18.2 a second); the
// program waits meanwhile.
void tone(double frequency_hz, double ticks);
// The console bell: character 7 written to the DOS console.
void beep();

// ------------------------------------------------------------- DOS files ----

// Names are DOS 8.3 names in the current directory, any case, resolved
// case-insensitively against what is there. A name that would reach outside
// the current directory: "Path/File access error".
enum class FileMode {
    Binary,  // byte access, positions from 1; a missing file is created
    Random,  // record access, records from 1; a missing file is created
    Input,   // reading only; a missing file: "File not found"
    Output,  // writing a fresh file: it starts empty, and what is written replaces the old one whole
};
void open_file(std::string_view name, FileMode mode, int number, int record_length = 128);
// Byte access: position of the first byte, from 1. Record access: record
// number, from 1. Reading past the end gives zero bytes.
void write_at(int number, int32_t position, std::span<const std::byte> bytes);
void read_at(int number, int32_t position, std::span<std::byte> bytes);
void write_int16_at(int number, int32_t position, int16_t value);  // little-endian
int16_t read_int16_at(int number, int32_t position);
void write_text_at(int number, int32_t position, std::string_view text);  // as stored
std::string read_text_at(int number, int32_t position, std::size_t length);
int32_t length_of_file(int number);
// What was written reaches the disk completely or not at all, through the
// game folder the machine was given (game_folder.h). A failure leaves the
// old file as it was and ends with "Disk full" or "Path/File access error".
void close_file(int number);
void close_all_files();

// Every matching file (wildcards allowed) is removed. No match: "File not
// found"; a file that cannot be removed: "Path/File access error". It uses a
// find-files work area of its own.
void delete_file(std::string_view pattern);

// The 43-byte find-files work area (DOS disk transfer area). Per match DOS
// fills in the size (32-bit, offset 26) and the name (13 bytes, zero
// terminated, offset 30) in 8.3 form, upper case.
struct FindArea {
    std::array<uint8_t, 43> bytes{};
    uint32_t size() const;
    std::string name() const;  // the characters before the first zero
};
// INT 21h service 1Ah.
void set_find_area(FindArea& area);
// Service 4Eh: the pattern is read up to its first zero byte; attribute 0
// finds plain files only (no directories, no hidden files: on this host a
// name starting with a dot is hidden). A host name that is no valid 8.3 name
// is never found. Returns false when the carry flag would be set.
bool find_first(std::string_view pattern, int attributes = 0);
// Service 4Fh.
bool find_next();

// Reads the 7-byte header, then exactly its length field's N bytes into the
// destination (at most the destination's size). A file shorter than 7 + N:
// "Bad file mode"; a missing file: "File not found". The id byte is not
// tested.
void load_image_file(std::string_view name, std::span<std::byte> destination);
// Writes the header (0xFD, segment, offset, N) and the N bytes, replacing any
// file of that name, completely or not at all ("Disk full").
void save_image_file(std::string_view name, std::span<const std::byte> data);

// Whether a host path (in any folder) names a game file of the game folder,
// the current one, as DOS sees it (in any case of its DOS name, or through a
// link, symbolic or hard, to one): a file of a kind the programs or the game
// read (a scenario, a palette, the font, the support files, the video-mode
// record). What a script or an option writes may never replace such a file;
// any other file (a dump or log of an earlier run) it may.
bool names_game_file(const std::string& path);

// ------------------------------------------------------------------ mouse ----

// The INT 33h driver, register in and out.
struct MouseRegisters {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};
void int33(MouseRegisters& regs);

// The mouse state, written only by mouse_service().
extern int16_t mouse_x;       // 0..320: the driver's column halved, halves to even
extern int16_t mouse_y;       // 0..352
extern int32_t button_state;  // bit 0 left, bit 1 right

// Codes: 1 initialise, 2 read mouse, 3 show pointer, 4 hide pointer, 6 read
// buttons. Any other code does nothing. False only when code 1 finds no
// driver (its reset goes unanswered): the program then shows its own
// mouse-missing screen.
bool mouse_service(int code);
// Reads the buttons until none is held.
void wait_for_release();

}  // namespace pc
