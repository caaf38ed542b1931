/*
 * Draws a six-row scrolling file list over the screen, moves through it with the arrow keys and
 * returns the chosen slot's text, or "null". The selected slot, its window row and the thumb
 * position live in one TavorinChooser, and select_up() and select_down() must move them together.
 * Scrolling copies pixels already on the screen and repaints just two rows. The order of drawing
 * therefore matters: the background is saved first, the frame comes next, and the image pieces are
 * captured before text covers them.
 */
#include "tavorin/chooser.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/pc/rounding.h"
#include "shared/chooser.h"
#include "shared/delay.h"
#include "shared/dialog.h"
#include "shared/font.h"
#include "shared/keys.h"
#include "shared/mouse.h"
#include "tavorin/listing.h"

namespace tavorin {

using namespace shared;

namespace {

// The scrolling code relies on this value through its literal rows 4 and 5 and the offset 68,
// which is 18 + 10 * 5.
constexpr int kTavorinRows = 6;
constexpr int kSlotColour = 142;
constexpr int kSelectedColour = 32;
constexpr int kLight = 137, kDark = 133, kPanel = 134;

struct TavorinChooser {
    int x0 = 0, y0 = 0;
    TavorinSlots slots;
    int16_t count = 0;
    // Slots count from 1 and rows from 0, so s - j is the slot shown in the top row.
    int16_t s = 1;  // selected slot
    int16_t j = 0;  // its window row
    // Kept as a fraction and rounded only for drawing, so that small steps add up instead of being
    // lost.
    float t = 0;    // thumb top, a running sum
    float step = 0;
    Block trough, thumb, blank_row;

    void draw_slot(int slot, int row, int colour) const { draw_text(x0 + 8, y0 + 18 + 10 * row, slots[slot], colour); }
};

void draw_tavorin_frame(const TavorinChooser& c) {
    int x0 = c.x0, y0 = c.y0;
    pc::fill_box(x0, y0, x0 + 102, y0 + 83, kPanel);
    pc::draw_line(x0, y0, x0 + 102, y0, kLight);
    pc::draw_line(x0 + 102, y0, x0 + 102, y0 + 83, kLight);
    pc::draw_line(x0, y0, x0, y0 + 83, kDark);
    pc::draw_line(x0, y0 + 83, x0 + 102, y0 + 83, kDark);
    // The list well and the scroll trough, both sunken.
    pc::draw_line(x0 + 5, y0 + 15, x0 + 83, y0 + 15, kDark);
    pc::draw_line(x0 + 83, y0 + 15, x0 + 83, y0 + 79, kDark);
    pc::draw_line(x0 + 5, y0 + 16, x0 + 5, y0 + 79, kLight);
    pc::draw_line(x0 + 5, y0 + 79, x0 + 83, y0 + 79, kLight);
    pc::draw_line(x0 + 88, y0 + 15, x0 + 97, y0 + 15, kDark);
    pc::draw_line(x0 + 97, y0 + 15, x0 + 97, y0 + 79, kDark);
    pc::draw_line(x0 + 88, y0 + 16, x0 + 88, y0 + 79, kLight);
    pc::draw_line(x0 + 88, y0 + 79, x0 + 96, y0 + 79, kLight);
}

// The order counts: the empty trough is captured before the thumb is drawn on it, the thumb after.
// The drawn thumb stays on screen at y0 + 16, where `t` starts. The blank row needs a well without
// text.
void draw_tavorin_thumb_images(TavorinChooser& c) {
    int x0 = c.x0, y0 = c.y0;
    c.trough = capture(x0 + 89, y0 + 16, x0 + 96, y0 + 22);
    pc::draw_line(x0 + 89, y0 + 16, x0 + 96, y0 + 16, kLight);
    pc::draw_line(x0 + 89, y0 + 16, x0 + 89, y0 + 22, kDark);
    pc::draw_line(x0 + 89, y0 + 22, x0 + 96, y0 + 22, kDark);
    pc::draw_line(x0 + 96, y0 + 16, x0 + 96, y0 + 21, kLight);
    c.thumb = capture(x0 + 89, y0 + 16, x0 + 96, y0 + 22);
    c.blank_row = capture(x0 + 8, y0 + 18, x0 + 86, y0 + 28);
}

void move_thumb(TavorinChooser& c, float by) {
    // Erases with the same rounding of the same `t` that placed the thumb, so the trough piece
    // covers it exactly.
    pc::draw_block(c.x0 + 89, pc::round_half_even(c.t), c.trough, pc::DrawMode::Copy);
    c.t += by;
    pc::draw_block(c.x0 + 89, pc::round_half_even(c.t), c.thumb, pc::DrawMode::Copy);
}

// The window's rows slide one row down (dy 10) or up (dy -10).
void scroll_rows(const TavorinChooser& c, int from_y, int to_y, int blank_y) {
    // The five rows that stay are captured before anything is drawn, since source and target
    // overlap. The sixth, at blank_y, is cleared for the slot coming in.
    Block rows = capture(c.x0 + 8, c.y0 + from_y, c.x0 + 78, c.y0 + from_y + 50);
    pc::draw_block(c.x0 + 8, c.y0 + to_y, rows, pc::DrawMode::Copy);
    pc::draw_block(c.x0 + 8, c.y0 + blank_y, c.blank_row, pc::DrawMode::Copy);
}

void select_up(TavorinChooser& c) {
    if (c.s <= 1) return;
    if (c.j > 0) {
        c.draw_slot(c.s, c.j, kSlotColour);
        --c.s;
        --c.j;
        c.draw_slot(c.s, c.j, kSelectedColour);
    } else {
        // At the top row the list moves, not the row: with s = 4, slot 4 slides to row 1 and loses
        // its highlight, slot 3 appears in row 0, and j stays 0.
        scroll_rows(c, 18, 28, 18);
        c.draw_slot(c.s, 1, kSlotColour);
        --c.s;
        c.draw_slot(c.s, 0, kSelectedColour);
    }
    move_thumb(c, -c.step);
}

void select_down(TavorinChooser& c) {
    // With no files count is 0, so neither arrow key does anything.
    if (c.s >= c.count) return;
    if (c.j < kTavorinRows - 1) {
        c.draw_slot(c.s, c.j, kSlotColour);
        ++c.s;
        ++c.j;
        c.draw_slot(c.s, c.j, kSelectedColour);
    } else {
        // The mirror case at the bottom: with s = 6 and j = 5, slot 6 slides up to row 4, slot 7
        // appears in row 5, and j stays 5.
        scroll_rows(c, 28, 18, 68);
        c.draw_slot(c.s, 4, kSlotColour);
        ++c.s;
        c.draw_slot(c.s, 5, kSelectedColour);
    }
    move_thumb(c, c.step);
}

std::string tavorin_choice(TavorinChooser& c) {
    for (;;) {
        int key = wait_key_number();
        if (key == kEnter || key == kSpace) {
            const std::string& text = c.slots[c.s];
            // A slot of nothing but NUL characters is empty, and choosing it gives the same "null"
            // as Esc.
            bool empty = text.find_first_not_of('\0') == std::string::npos;
            return empty ? "null" : text;
        }
        if (key == kEsc) return "null";
        if (key == kUp) select_up(c);
        if (key == kDown) select_down(c);
    }
}

}  // namespace

std::string tavorin_chooser(int x0, int y0, std::string_view pattern) {
    background_save(x0, y0, x0 + 102, y0 + 83);
    TavorinChooser c;
    c.x0 = x0;
    c.y0 = y0;
    c.slots = fresh_tavorin_slots();
    c.count = list_files_tavorin(pattern, c.slots);
    draw_tavorin_frame(c);
    draw_tavorin_thumb_images(c);
    draw_text(x0 + 37, y0 + 3, pattern, 0);  // a dark shadow below and left
    draw_text(x0 + 38, y0 + 2, pattern, kSlotColour);
    // The thumb travels 56 pixels, from y0 + 16 to y0 + 72, in count - 1 steps: 8 files give 8
    // pixels each. A single file or none gives 0, which also avoids dividing by zero.
    c.step = c.count > 1 ? 56.0f / static_cast<float>(c.count - 1) : 0.0f;
    c.t = static_cast<float>(y0 + 16);
    // Draws slots 1 to 6 whatever the count, so `slots` must hold at least those.
    for (int row = 0; row < kTavorinRows; ++row) c.draw_slot(row + 1, row, kSlotColour);
    c.draw_slot(1, 0, kSelectedColour);
    std::string result = tavorin_choice(c);
    background_restore();
    return result;
}

}  // namespace tavorin
