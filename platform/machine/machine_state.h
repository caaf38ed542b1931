// The emulated PC's state, one instance for the run, private to the machine.
// install_host() replaces it with a fresh one, so every run starts clean.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/pc.h"

namespace pc::machine {

struct OpenFile {
    std::string host_name;  // the directory entry it reads and commits to
    FileMode mode = FileMode::Binary;
    int record_length = 128;
    std::vector<std::byte> bytes;
    bool modified = false;
    bool created = false;   // the open made it: a failed commit takes it away again
};

struct Mouse {
    bool present = true;
    int hide_counter = -1;  // 0 = shown
    int x_min = 0, x_max = 639, y_min = 0, y_max = 199;
    int x = 0, y = 0;
    int buttons = 0;
    std::array<int, 2> press_count{};
    std::array<int, 2> press_x{}, press_y{};
    int h_sensitivity = 50, v_sensitivity = 50, double_speed = 64;
    double carry_x = 0, carry_y = 0;  // fractions of a unit not yet moved
    double last_move_ms = -1;
};

struct Typematic {
    bool awaiting_rate = false;  // F3h seen, the rate/delay byte comes next
    double delay_ms = 500;
    double period_ms = 1000.0 / 10.9;
    bool held = false;
    KeyStroke key;
    double next_repeat_ms = 0;
};

struct Machine {
    Host* host = nullptr;
    MachineOptions options;

    // Display.
    VideoMode mode = VideoMode::Text80;
    bool mode_set = false;  // until then the video query reports the option
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kScreenWidth * kScreenHeight, 0);
    std::array<Rgb, 256> dac{};
    std::vector<TextCell> cells;
    int text_cols = 80;
    int text_row = 1, text_col = 1;
    int text_colour = 7;
    uint64_t version = 1;
    DirtyRect dirty{0, 0, -1, -1};

    // DAC port state.
    uint8_t dac_write_index = 0, dac_read_index = 0;
    int dac_write_step = 0, dac_read_step = 0;
    uint8_t dac_latch[3]{};

    // Keyboard: the BIOS ring of 16 slots between head and tail.
    std::array<KeyStroke, 16> ring{};
    int head = 0, tail = 0;
    uint64_t taken = 0;
    Typematic typematic;

    // Random numbers.
    uint64_t random_state = 0;

    // Files and find.
    std::map<int, OpenFile> files;
    FindArea* find_area = nullptr;  // none set: DOS's default area
    FindArea default_area;
    FindArea delete_area;  // delete_file's own work area

    Mouse mouse;
    bool in_fatal = false;
};

Machine& state();

// Internal helpers shared between the machine's files.
void touch_display();                       // something visible changed
void mark_dirty(int x1, int y1, int x2, int y2);
void update_typematic();                    // repeats due by now enter the buffer
void look(Look what);                       // on_look, then the repeats
void push_key(KeyStroke key);               // a full buffer drops it with a beep
void close_all_files_quietly();             // for the fatal error report
void reset_text_screen(int columns, int colour);
void set_mode(VideoMode mode);
void load_startup_palette();                // the VGA's mode 13h colours
std::string format_number(double value);    // integers without a fraction
std::string shortest_number_text(double value);  // as std::to_chars writes a double
const std::array<uint8_t, 8>& glyph(uint8_t code);  // row bitmasks, bit 7 = left

}  // namespace pc::machine
