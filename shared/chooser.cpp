#include "shared/chooser.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "platform/pc.h"
#include "platform/rounding.h"
#include "shared/delay.h"
#include "shared/dialog.h"
#include "shared/font.h"
#include "shared/keys.h"
#include "shared/mouse.h"

namespace shared {

namespace {

using Block = std::vector<int16_t>;

Block capture(int x1, int y1, int x2, int y2) {
    Block block(pc::block_elements(x2 - x1 + 1, y2 - y1 + 1), 0);
    pc::capture_block(x1, y1, x2, y2, block);
    return block;
}

// ------------------------------------------------------------- Tavorin ----

constexpr int kTavorinRows = 6;
constexpr int kSlotColour = 142;
constexpr int kSelectedColour = 32;
constexpr int kLight = 137, kDark = 133, kPanel = 134;

struct TavorinChooser {
    int x0 = 0, y0 = 0;
    TavorinSlots slots;
    int16_t count = 0;
    int16_t s = 1;  // selected slot
    int16_t j = 0;  // its window row
    float t = 0;    // thumb top, a running sum
    float step = 0;
    Block trough, thumb, blank_row;

    void draw_slot(int slot, int row, int colour) const {
        draw_text(x0 + 8, y0 + 18 + 10 * row, slots[slot], colour);
    }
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
    pc::draw_block(c.x0 + 89, pc::round_half_even(c.t), c.trough, pc::DrawMode::Copy);
    c.t += by;
    pc::draw_block(c.x0 + 89, pc::round_half_even(c.t), c.thumb, pc::DrawMode::Copy);
}

// The window's rows slide one row down (dy 10) or up (dy -10).
void scroll_rows(const TavorinChooser& c, int from_y, int to_y, int blank_y) {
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
        scroll_rows(c, 18, 28, 18);
        c.draw_slot(c.s, 1, kSlotColour);
        --c.s;
        c.draw_slot(c.s, 0, kSelectedColour);
    }
    move_thumb(c, -c.step);
}

void select_down(TavorinChooser& c) {
    if (c.s >= c.count) return;
    if (c.j < kTavorinRows - 1) {
        c.draw_slot(c.s, c.j, kSlotColour);
        ++c.s;
        ++c.j;
        c.draw_slot(c.s, c.j, kSelectedColour);
    } else {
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
            bool empty = text.find_first_not_of('\0') == std::string::npos;
            return empty ? "null" : text;
        }
        if (key == kEsc) return "null";
        if (key == kUp) select_up(c);
        if (key == kDown) select_down(c);
    }
}

// -------------------------------------------------------------- Kolvane ----

constexpr int kListRows = 8;
constexpr int kBarX = 102;
constexpr int kFirstBarY = 34;
constexpr int kRowTextColour = 207;

struct KolvaneChooser {
    explicit KolvaneChooser(FileNameList& names) : list(names) {}
    FileNameList& list;
    int16_t count = 0;
    int16_t top = 1;
    int16_t highest_top = 1;
    int16_t bar_y = kFirstBarY;
    Block bar;
};

void draw_button(int x1, int y1, int x2, int y2, int fill) {
    pc::fill_box(x1, y1, x2, y2, fill);
    pc::draw_box(x1, y1, x2, y2, 202);
}

void draw_kolvane_frame() {
    pc::fill_box(100, 10, 200, 111, 205);
    pc::draw_box(101, 11, 175, 27, 202);
    draw_text(102, 15, "    *.pal    ", 203);
    pc::draw_box(101, 29, 175, 110, 202);
    draw_button(177, 11, 199, 27, 203);
    draw_text(183, 15, "ok", 202);
    draw_button(177, 29, 199, 46, 204);
    draw_text(185, 33, "\x18", 202);
    draw_button(177, 48, 199, 65, 204);
    draw_text(185, 53, "\x19", 202);
    draw_button(177, 67, 199, 110, 204);
    // "cancel" runs diagonally down the tall button, one letter at a time.
    const std::array<std::pair<int, int>, 6> at{{{178, 67}, {181, 73}, {184, 79}, {187, 85}, {190, 91}, {195, 99}}};
    for (std::size_t i = 0; i < at.size(); ++i)
        draw_text(at[i].first, at[i].second, std::string_view("cancel").substr(i, 1), 202);
}

// The bar strip is drawn, captured and drawn away again: it stays colour 0.
Block make_bar() {
    pc::fill_box(247, 189, 319, 197, 202);
    Block bar = capture(247, 189, 319, 197);
    pc::draw_block(247, 189, bar, pc::DrawMode::Xor);
    return bar;
}

void draw_list_rows(const KolvaneChooser& c) {
    if (c.count == 0 || c.list[1].empty()) {
        draw_text(103, 61, "No Files", kRowTextColour);
        return;
    }
    for (int r = 0; r < kListRows && c.top + r <= c.count; ++r)
        draw_text(106, 34 + 9 * r, c.list[c.top + r], kRowTextColour);
}

void press_scroll(KolvaneChooser& c, int frame_y1, int frame_y2, int by) {
    pc::mouse_service(mouse::kHidePointer);
    pc::draw_box(178, frame_y1, 198, frame_y2, 205);
    pc::fill_box(102, 30, 174, 109, 205);
    c.top = static_cast<int16_t>(std::clamp(c.top + by, 1, static_cast<int>(c.highest_top)));
    draw_list_rows(c);
    pc::draw_block(kBarX, c.bar_y, c.bar, pc::DrawMode::Xor);
    pc::draw_box(178, frame_y1, 198, frame_y2, 204);
    pc::mouse_service(mouse::kShowPointer);
    calibrated_delay(300);
}

// Ok gives top + the bar's row; cancel 0; nothing else ends the loop.
std::optional<int16_t> press_button(KolvaneChooser& c, int y) {
    if (y >= 12 && y <= 26) {
        pc::mouse_service(mouse::kHidePointer);
        pc::draw_box(178, 12, 198, 26, 204);
        auto result = static_cast<int16_t>(c.bar_y / 9 + c.top - 3);
        pc::wait_for_release();
        pc::draw_box(178, 12, 198, 26, 203);
        pc::mouse_service(mouse::kShowPointer);
        return result;
    }
    if (y >= 30 && y <= 45) press_scroll(c, 30, 45, -1);
    if (y >= 49 && y <= 64) press_scroll(c, 49, 64, +1);
    if (y >= 68 && y <= 109) {
        pc::draw_box(178, 68, 198, 109, 205);
        pc::wait_for_release();
        pc::draw_box(178, 68, 198, 109, 204);
        return int16_t{0};
    }
    return std::nullopt;
}

void drag_bar(KolvaneChooser& c) {
    int16_t x = pc::mouse_x, y = pc::mouse_y;
    if (pc::button_state == 0 || x <= 102 || x >= 174 || y <= 35 || y >= 104) return;
    auto new_y = static_cast<int16_t>((y / 9) * 9 - 2);
    if (new_y == c.bar_y) return;
    pc::mouse_service(mouse::kHidePointer);
    pc::draw_block(kBarX, c.bar_y, c.bar, pc::DrawMode::Xor);
    pc::draw_block(kBarX, new_y, c.bar, pc::DrawMode::Xor);
    c.bar_y = new_y;
    pc::mouse_service(mouse::kShowPointer);
}

int16_t kolvane_choice(KolvaneChooser& c) {
    for (;;) {
        pc::mouse_service(mouse::kRead);
        if (pc::button_state != 0 && pc::mouse_x > 177 && pc::mouse_x < 198) {
            if (auto result = press_button(c, pc::mouse_y)) return *result;
        }
        pc::mouse_service(mouse::kRead);
        drag_bar(c);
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
    c.step = c.count > 1 ? 56.0f / static_cast<float>(c.count - 1) : 0.0f;
    c.t = static_cast<float>(y0 + 16);
    for (int row = 0; row < kTavorinRows; ++row) c.draw_slot(row + 1, row, kSlotColour);
    c.draw_slot(1, 0, kSelectedColour);
    std::string result = tavorin_choice(c);
    background_restore();
    return result;
}

int16_t kolvane_chooser(int maximum, FileNameList& list) {
    pc::mouse_service(mouse::kHidePointer);
    background_save(99, 10, 201, 112);
    draw_kolvane_frame();
    KolvaneChooser c(list);
    c.bar = make_bar();
    c.count = list_files_kolvane(maximum, list);
    c.highest_top = c.count > kListRows ? static_cast<int16_t>(c.count - 7) : int16_t{1};
    draw_list_rows(c);
    pc::draw_block(kBarX, c.bar_y, c.bar, pc::DrawMode::Xor);
    pc::mouse_service(mouse::kShowPointer);
    int16_t result = kolvane_choice(c);
    pc::mouse_service(mouse::kHidePointer);
    background_restore();
    pc::mouse_service(mouse::kShowPointer);
    return result;
}

}  // namespace shared
