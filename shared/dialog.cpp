#include "shared/dialog.h"

#include <array>
#include <string_view>
#include <vector>

#include "platform/pc/pc.h"
#include "shared/font.h"
#include "shared/mouse.h"
#include "shared/settings.h"

namespace shared {

namespace {

// The one saved rectangle: dialogs never nest.
std::vector<int16_t> background;
int background_x = 0, background_y = 0;

int16_t pulse_counter = 0;

constexpr int kPromptColour = 202;
constexpr int kTypedColour = 207;
constexpr int kTextY = 111;
constexpr int16_t kFirstCursorX = 115;
constexpr int kSlots = 8;

constexpr std::string_view kCursor = "_";
constexpr std::string_view kOverwritePrompt = "File Exists ! OverWrite ?  (y/n)";
constexpr std::string_view kNotSaved = "      File was not saved. ";

const NameEntrySettings& entry_form() { return settings().name_entry; }

void draw_common_texts() {
    draw_text(55, 100, "  Enter name without extension : ", kPromptColour);
    draw_text(50, 121, "Press enter to save. Esc to leave", kPromptColour);
    draw_text(kFirstCursorX, kTextY, kCursor, kPulseRegister);
}

constexpr int kLightEdge = 203, kDarkEdge = 205;

void open_panel(const EntryPanel& p) {
    background_save(p.saved.x1, p.saved.y1, p.saved.x2, p.saved.y2);
    const Box& b = p.panel;
    pc::fill_box(b.x1, b.y1, b.x2, b.y2, p.fill);
    if (p.bevelled) {
        pc::draw_box(b.x1, b.y1, b.x2, b.y2, kLightEdge);
        pc::draw_line(b.x1, b.y1, b.x1, b.y2, kDarkEdge);
        pc::draw_line(b.x1, b.y2, b.x2, b.y2, kDarkEdge);
    }
    pc::draw_box(95, 110, 190, 120, p.field_edge);
    if (p.bevelled) {
        pc::draw_line(95, 110, 95, 120, kLightEdge);
        pc::draw_line(95, 120, 190, 120, kLightEdge);
    }
}

void open_entry() {
    const NameEntrySettings& f = entry_form();
    if (f.hides_pointer) pc::mouse_service(mouse::kHidePointer);
    if (f.cleared) pc::fill_box(f.cleared->x1, f.cleared->y1, f.cleared->x2, f.cleared->y2, 0);
    pc::discard_pending_keys();
    pulse_start();
    open_panel(f.panel);
    draw_common_texts();
}

void close_entry() {
    background_restore();
    if (entry_form().hides_pointer) pc::mouse_service(mouse::kShowPointer);
}

// The characters that could make a name mean something else to DOS
// (extension, path, wildcard, quoting) are never taken.
bool accepted_character(int code) {
    switch (code) {
        case 34:
        case 39:
        case 42:
        case 43:
        case 44:
        case 46:
        case 47:
        case 58:
        case 59:
        case 60:
        case 61:
        case 62:
        case 63:
        case 91:
        case 92:
        case 93:
        case 96:
        case 124:
        case 127: return false;
        default: return code >= 32 && code <= 128;
    }
}

struct Typing {
    std::array<char, kSlots + 1> slots{};  // 1..8; 0 holds nothing
    int16_t position = 1;
    int16_t cursor_x = kFirstCursorX;
};

void type_character(Typing& t, char ch) {
    if (t.position > kSlots) return;
    draw_text(t.cursor_x, kTextY, kCursor, entry_form().erase_colour);
    draw_text(t.cursor_x, kTextY, std::string_view(&ch, 1), kTypedColour);
    t.slots[t.position] = ch;
    step_text_position(static_cast<unsigned char>(ch), t.cursor_x, 1);
    draw_text(t.cursor_x, kTextY, kCursor, kPulseRegister);
    ++t.position;
}

void back_space(Typing& t) {
    if (t.position <= 1) return;
    draw_text(t.cursor_x, kTextY, kCursor, entry_form().erase_colour);
    --t.position;
    char removed = t.slots[t.position];
    step_text_position(static_cast<unsigned char>(removed), t.cursor_x, 0);
    draw_text(t.cursor_x, kTextY, std::string_view(&removed, 1), entry_form().erase_colour);
    draw_text(t.cursor_x, kTextY, kCursor, kPulseRegister);
    t.slots[t.position] = ' ';
}

// One pulse step per look at the keyboard, key or not.
std::string read_key_pulsing() {
    std::string key = pc::read_key();
    pulse_step();
    return key;
}

// Typing until Enter or Esc (both end it alike); gives the slots joined
// with every space removed.
std::string type_name() {
    Typing t;
    for (;;) {
        std::string key = read_key_pulsing();
        if (key.empty()) continue;
        int code = static_cast<unsigned char>(key[0]);
        if (code == 13 || code == 27) break;
        if (code == 8)
            back_space(t);
        else if (accepted_character(code))
            type_character(t, key[0]);
    }
    std::string name;
    for (int i = 1; i <= kSlots; ++i)
        if (t.slots[i] != '\0' && t.slots[i] != ' ') name += t.slots[i];
    return name;
}

// Opened for byte access (which creates a missing file empty), measured and
// closed again.
int32_t file_length(const std::string& name) {
    pc::open_file(name, pc::FileMode::Binary, 1);
    int32_t length = pc::length_of_file(1);
    pc::close_file(1);
    return length;
}

bool overwrite_confirmed() {
    pc::tone(1000, 1);
    draw_text(60, 130, kOverwritePrompt, kPulseRegister);
    std::string key;
    while (key.empty()) key = read_key_pulsing();
    draw_text(60, 130, kOverwritePrompt, entry_form().erase_colour);
    if (key == "n" || key == "N") {
        draw_text(60, 130, kNotSaved, kPulseRegister);
        pc::wait_for_key_or_time(2);
        return false;
    }
    return true;
}

}  // namespace

void background_save(int x1, int y1, int x2, int y2) {
    background.assign(pc::block_elements(x2 - x1 + 1, y2 - y1 + 1), 0);
    pc::capture_block(x1, y1, x2, y2, background);
    background_x = x1;
    background_y = y1;
    if (settings().background_cleared) pc::draw_block(x1, y1, background, pc::DrawMode::Xor);
}

void background_restore() {
    if (background.empty()) return;
    pc::draw_block(background_x, background_y, background, pc::DrawMode::Copy);
    background.clear();
    background.shrink_to_fit();
}

void pulse_reset() { pulse_counter = 0; }

void pulse_start() {
    pc::set_palette_register(kPulseRegister, 60, 0, 0);
    pulse_reset();
}

void pulse_step() {
    ++pulse_counter;
    if (pulse_counter > 63) pulse_counter = 10;
    pc::set_palette_register(kPulseRegister, pulse_counter, 0, 0);
}

std::string name_entry() {
    const NameEntrySettings& f = entry_form();
    open_entry();
    std::string typed = type_name();
    if (typed.empty()) {
        close_entry();
        return std::string(f.no_name);
    }
    std::string name = typed + std::string(f.extension);
    // A typed no-save name ("Untitled" in Tavorin) gives the no-save result,
    // so the caller will not write the file: leave an existing one untouched.
    if (name == f.no_name) {
        close_entry();
        return name;
    }
    if (file_length(name) == 0) {
        pc::delete_file(name);  // empty, or just made by the test itself
    } else if (!overwrite_confirmed()) {
        close_entry();
        return std::string(f.declined);
    }
    // An agreed overwrite keeps the old file until the caller's save replaces
    // it whole, so a save that fails (a full disk) does not lose it as well.
    close_entry();
    return name;
}

}  // namespace shared
