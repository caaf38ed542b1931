// The emulated PC's state, one instance for the run, private to the machine.
// install_host() replaces it with a fresh one, so every run starts clean.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/dos_names.h"
#include "platform/pc/host.h"
#include "platform/pc/pc.h"

namespace pc::machine {

// A host descriptor that closes itself.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    void reset();

private:
    int fd_ = -1;
};

// Bytes written to an open file, kept until the close commits them.
struct Written {
    int64_t offset = 0;
    std::vector<std::byte> bytes;
};

struct OpenFile {
    std::string dos_name;   // upper case, the key of the run's own bookkeeping
    std::string host_name;  // the directory entry it reads and commits to
    FileMode mode = FileMode::Binary;
    int record_length = 128;
    Descriptor file;          // the file as it was at the open, read at positions; none for a new one
    int64_t base_length = 0;  // its length then, as far as it is read
    std::vector<Written> written;
    int64_t written_bytes = 0;
    int64_t length = 0;
    bool modified = false;
    bool created = false;  // the name did not exist: only a commit makes it, whole
};

// A program that reads its buttons decides on them at that read, and reads
// the mouse between for the position alone (Kolvane's pass reads it up to
// six times after its one read of the buttons): such a read of the mouse
// does not see a person's press, which stays down until the next read of
// the buttons. A program that polls with reads of the mouse alone decides
// on those, once this many have come since its last read of the buttons.
constexpr int kMouseReadsAlone = 16;

struct Mouse {
    bool present = true;
    int hide_counter = -1;  // 0 = shown
    int x_min = 0, x_max = 639, y_min = 0, y_max = 199;
    int x = 0, y = 0;
    int buttons = 0;  // what a read of the buttons gives
    // A person's presses the program has not read yet, and releases held
    // back until the program has read the press.
    int unread_presses = 0, held_releases = 0;
    // Reads of the mouse since the program last read its buttons, up to
    // kMouseReadsAlone (where it starts: it has not read them yet).
    int mouse_reads_since_buttons = kMouseReadsAlone;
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
    int alt_code = 0;             // the code Alt and the keypad digits compose
    bool alt_code_typed = false;  // a digit came since Alt went down

    // Random numbers.
    uint64_t random_state = 0;

    // Files and find.
    std::map<int, OpenFile> files;
    FindArea* find_area = nullptr;  // none set: DOS's default area
    FindArea default_area;
    FindArea delete_area;  // delete_file's own work area
    // Files this run made empty and never wrote (an open of a missing name,
    // closed with nothing written): DOS sees them, the disk does not, so a
    // name never appears empty. DOS name -> host name to create.
    std::map<std::string, std::string> empty_files;
    // DOS names whose file this run deleted: a case twin the run never saw
    // does not step into the place; only the deleted spelling, written
    // again, brings the name back. DOS name -> the host name removed.
    std::map<std::string, std::string> deleted;
    // The folder as a walk's find-first read it, for the find-nexts that
    // follow on the same work area: a listing reads the directory once, not
    // once a name. Dropped when the run changes the folder or looks at input.
    struct FolderSnapshot {
        const FindArea* area = nullptr;
        std::vector<std::string> entries;
        std::map<std::string, HostEntry> chosen;  // DOS name -> its entry
    };
    std::optional<FolderSnapshot> folder_snapshot;

    Mouse mouse;
    bool in_fatal = false;
};

Machine& state();

// Internal helpers shared between the machine's files.
void touch_display();  // something visible changed
void mark_dirty(int x1, int y1, int x2, int y2);
void update_typematic();                       // repeats due by now enter the buffer
void look(Look what);                          // on_look, then the repeats
void host_pause(double ms, bool wake_on_key);  // the host's pause, then the repeats
void push_key(KeyStroke key);                  // a full buffer drops it with a beep
void close_all_files_quietly();                // for the fatal error report
// Every DOS name's host file, by the rule of choose_host_entry() and the
// run's own empty and deleted files.
struct DosFile {
    enum class Kind { Plain, Empty, NotAFile, Missing };
    Kind kind = Kind::Missing;
    std::string dos_name;
    HostEntry entry;  // Empty and Missing: entry.name is what a write creates
};
DosFile resolve_dos_file(std::string_view name);
// A write of the DOS name reached the disk: it is an ordinary file again.
void file_written(const std::string& dos_name);
// The DOS name's file is gone; Missing until the run writes it again.
void file_deleted(const std::string& dos_name, const std::string& host_name);
// Opens a plain file for reading without ever blocking (a FIFO swapped in
// meanwhile is refused), checks it is the file that was resolved and that a
// DOS length can hold it. Ends with "Path/File access error" otherwise.
Descriptor open_for_reading(const HostEntry& entry);
// What DOS's 32-bit lengths can address: a file this long or longer is none
// a DOS program can open.
constexpr int64_t kTooLongForDos = 0x7FFFFFFF;
void reset_text_screen(int columns, int colour);
// The fatal error report starts on a line of its own, in a colour that
// stands out from the background.
void begin_report_text();
void set_mode(VideoMode mode);
void load_startup_palette();                        // the VGA's mode 13h colours
std::string format_number(double value);            // integers without a fraction
std::string shortest_number_text(double value);     // as std::to_chars writes a double
const std::array<uint8_t, 8>& glyph(uint8_t code);  // row bitmasks, bit 7 = left

}  // namespace pc::machine
