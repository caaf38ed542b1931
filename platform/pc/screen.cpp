// The display: the video modes, the 320 x 200 page of mode 13h with its
// drawing operations and image blocks, and what hosts read to present it.
#include <algorithm>
#include <cstdlib>

#include "platform/pc/machine_state.h"

namespace pc {
namespace machine {

namespace {

bool on_screen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

// No bounds check: x and y must already have passed on_screen or been clipped, or the reference
// lies outside the page or on another row.
uint8_t& pixel_at(int x, int y) { return state().pixels[y * kScreenWidth + x]; }

// Stores the low 8 bits of the colour, so 256 becomes 0. A pixel that already has the value
// returns early, which keeps the dirty rectangle and the display version unchanged when nothing
// visible happened.
void put_pixel(int x, int y, int colour) {
    uint8_t& p = pixel_at(x, y);
    const auto value = static_cast<uint8_t>(colour);
    if (p == value) return;
    p = value;
    mark_dirty(x, y, x, y);
}

const char* mode_name(VideoMode mode) {
    switch (mode) {
        case VideoMode::Vga320x200: return "mode 13h";
        case VideoMode::Ega640x350: return "mode 10h";
        case VideoMode::Text80: break;
    }
    return "mode 3";
}

// Text columns the BIOS reports for a mode: the 320-pixel-wide modes and the
// 40-column text modes have 40.
int columns_of(int mode) {
    switch (mode) {
        case 0x00:
        case 0x01:
        case 0x04:
        case 0x05:
        case 0x0D:
        case 0x13: return 40;
        default: return 80;
    }
}

// Byte i of an image block kept in 16-bit elements, low byte first.
uint8_t block_byte(std::span<const int16_t> block, std::size_t i) {
    // Going through uint16_t keeps a negative element from sign-extending in the shift. Element
    // 0x0201 yields 0x01 for an even i and 0x02 for the odd one after it.
    const auto element = static_cast<uint16_t>(block[i / 2]);
    return static_cast<uint8_t>(i % 2 == 0 ? element & 0xFF : element >> 8);
}

// Replaces one half of the element and keeps the other, so bytes can be stored in any order.
void set_block_byte(std::span<int16_t> block, std::size_t i, uint8_t value) {
    auto element = static_cast<uint16_t>(block[i / 2]);
    element = i % 2 == 0 ? static_cast<uint16_t>((element & 0xFF00) | value)
                         : static_cast<uint16_t>((element & 0x00FF) | (value << 8));
    block[i / 2] = static_cast<int16_t>(element);
}

void order(int& a, int& b) {
    if (a > b) std::swap(a, b);
}

}  // namespace

// A rising count that hosts can compare with the last one they saw to learn whether to present
// again.
void touch_display() { ++state().version; }

void mark_dirty(int x1, int y1, int x2, int y2) {
    DirtyRect& d = state().dirty;
    // x2 below x1 means the rectangle is empty, the state take_dirty_rect leaves behind. It must
    // be replaced then, not merged, or the 0, 0 corner would be drawn into every later rectangle.
    if (d.x2 < d.x1) {
        d = {x1, y1, x2, y2};
    } else {
        d = {std::min(d.x1, x1), std::min(d.y1, y1), std::max(d.x2, x2), std::max(d.y2, y2)};
    }
    touch_display();
}

// Blanks the page in every mode, text modes included, and marks all of it dirty. The text cells
// are not touched here, so each caller follows with reset_text_screen for its own column count.
void set_mode(VideoMode mode) {
    Machine& m = state();
    m.mode = mode;
    m.mode_set = true;
    std::fill(m.pixels.begin(), m.pixels.end(), uint8_t{0});
    mark_dirty(0, 0, kScreenWidth - 1, kScreenHeight - 1);
    log_event(mode_name(mode));
}

}  // namespace machine

using machine::state;

// 40 columns are the 320 pixels divided by the 8-pixel character cell. Of the three mode setters
// this is the one that reloads the startup palette; the others leave the registers as they are.
void set_graphics_mode() {
    machine::set_mode(VideoMode::Vga320x200);
    machine::load_startup_palette();
    machine::reset_text_screen(40, 15);
}

void set_ega_mode() {
    machine::set_mode(VideoMode::Ega640x350);
    machine::reset_text_screen(80, 15);
}

void set_text_mode() {
    machine::set_mode(VideoMode::Text80);
    machine::reset_text_screen(80, 7);
}

VideoState query_video_mode() {
    const machine::Machine& m = state();
    // Until a program has set a mode, the answer is the mode number from the options, which need
    // not be one of the VideoMode values.
    const int mode = m.mode_set ? static_cast<int>(m.mode) : m.options.video_mode;
    return {mode, machine::columns_of(mode), 0};
}

// Keeps the mode, palette, column count and text colour, but puts the text cursor back at row 1,
// column 1.
void clear_screen() {
    machine::Machine& m = state();
    std::fill(m.pixels.begin(), m.pixels.end(), uint8_t{0});
    machine::mark_dirty(0, 0, kScreenWidth - 1, kScreenHeight - 1);
    machine::reset_text_screen(m.text_cols, m.text_colour);
}

void set_pixel(int x, int y, int colour) {
    if (machine::on_screen(x, y)) machine::put_pixel(x, y, colour);
}

// -1 cannot be mistaken for a colour, since stored pixels range from 0 to 255.
int read_pixel(int x, int y) { return machine::on_screen(x, y) ? machine::pixel_at(x, y) : -1; }

void draw_line(int x1, int y1, int x2, int y2, int colour) {
    // Bresenham over the whole line; points off the screen are skipped. A
    // straight line that has left the screen never comes back, so stop then.
    const long long dx = std::llabs(static_cast<long long>(x2) - x1);
    const long long dy = -std::llabs(static_cast<long long>(y2) - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    long long error = dx + dy;
    long long x = x1, y = y1;
    bool was_inside = false;
    for (;;) {
        const bool inside = machine::on_screen(static_cast<int>(x), static_cast<int>(y));
        if (inside) machine::put_pixel(static_cast<int>(x), static_cast<int>(y), colour);
        if (was_inside && !inside) break;
        was_inside = was_inside || inside;
        // Tested after plotting, so the end point is drawn and a line whose ends coincide gives
        // one pixel.
        if (x == x2 && y == y2) break;
        // Both tests use the same doubled error, so one pass can step in x, in y, or diagonally.
        // From 0,0 to 3,1 the error starts at 3 - 1 = 2, and the pixels are 0,0 then 1,0 then 2,1
        // then 3,1.
        const long long twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void draw_box(int x1, int y1, int x2, int y2, int colour) {
    draw_line(x1, y1, x2, y1, colour);
    draw_line(x1, y2, x2, y2, colour);
    draw_line(x1, y1, x1, y2, colour);
    draw_line(x2, y1, x2, y2, colour);
}

void fill_box(int x1, int y1, int x2, int y2, int colour) {
    machine::order(x1, x2);
    machine::order(y1, y2);
    // Clipping a box that lies wholly off the screen leaves the low edge above the high one, so
    // the loops do not run: x from 330 to 340 becomes 330 to 319.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, kScreenWidth - 1);
    y2 = std::min(y2, kScreenHeight - 1);
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) machine::put_pixel(x, y, colour);
    }
}

void capture_block(int x1, int y1, int x2, int y2, std::span<int16_t> buffer) {
    machine::order(x1, x2);
    machine::order(y1, y2);
    // With the corners in order, testing two opposite ones proves the whole rectangle is on the
    // screen.
    if (!machine::on_screen(x1, y1) || !machine::on_screen(x2, y2)) fatal_error(Error::IllegalFunctionCall);
    const int w = x2 - x1 + 1;
    const int h = y2 - y1 + 1;
    // Four header bytes plus one byte per pixel. A 3 x 3 block needs 13 bytes, so 7 elements pass
    // and 6 are refused; the unused high byte of the seventh keeps its old value.
    if (buffer.size() * 2 < 4 + static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
        fatal_error(Error::IllegalFunctionCall);
    // The width is stored in bits, 8 per pixel, and draw_block divides it back. The full 320
    // pixels give 2560, well within 16 bits.
    buffer[0] = static_cast<int16_t>(8 * w);
    buffer[1] = static_cast<int16_t>(h);
    std::size_t i = 4;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) machine::set_block_byte(buffer, i++, machine::pixel_at(x, y));
    }
}

// Every check comes before the first pixel, so a refused block leaves the page untouched. The
// header is read as unsigned, and its size is checked against the buffer before any pixel byte is
// fetched.
void draw_block(int x, int y, std::span<const int16_t> buffer, DrawMode mode) {
    if (buffer.size() < 2) fatal_error(Error::IllegalFunctionCall);
    const int w = static_cast<uint16_t>(buffer[0]) / 8;
    const int h = static_cast<uint16_t>(buffer[1]);
    if (buffer.size() * 2 < 4 + static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
        fatal_error(Error::IllegalFunctionCall);
    // An empty block is accepted at any position, even off the screen, because this return
    // precedes the position check.
    if (w == 0 || h == 0) return;
    if (!machine::on_screen(x, y) || !machine::on_screen(x + w - 1, y + h - 1)) {
        fatal_error(Error::IllegalFunctionCall);
    }
    std::size_t i = 4;
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) {
            const uint8_t value = machine::block_byte(buffer, i++);
            // Xor combines with what is on the page, so drawing the same block twice at one place
            // restores the old pixels.
            const int colour = mode == DrawMode::Xor ? machine::pixel_at(col, row) ^ value : value;
            machine::put_pixel(col, row, colour);
        }
    }
}

// ------------------------------------------------------------ for hosts ----

VideoMode current_mode() { return state().mode; }
const uint8_t* screen_pixels() { return state().pixels.data(); }
uint64_t display_version() { return state().version; }

// Hands over the area changed since the last call, corners inclusive, and empties it. Two readers
// would therefore take changes from each other; the version count is not reset.
DirtyRect take_dirty_rect() {
    DirtyRect d = state().dirty;
    state().dirty = {0, 0, -1, -1};
    return d;
}

std::string screen_dump() {
    const machine::Machine& m = state();
    // Outside mode 13h the pixel part stays zero but keeps its full length, so the palette bytes
    // start at the same offset in every dump.
    std::string dump(kScreenWidth * kScreenHeight, '\0');
    if (m.mode == VideoMode::Vga320x200) dump.assign(m.pixels.begin(), m.pixels.end());
    for (const Rgb& c : m.dac) {
        dump += static_cast<char>(c.r);
        dump += static_cast<char>(c.g);
        dump += static_cast<char>(c.b);
    }
    return dump;
}

}  // namespace pc
