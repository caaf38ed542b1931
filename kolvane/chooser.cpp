/*
 * Runs a mouse-driven list over the current screen: it saves the area beneath, draws the frame,
 * lists the palette files and polls the mouse until ok or cancel is pressed. One KolvaneChooser
 * carries the state through that loop: scrolling changes top, dragging changes bar_y, and ok
 * combines the two into a list number. The bar is drawn by exclusive-or, so bar_y must match where
 * it stands on the screen. The caller has to check the number, as the bar may rest on an empty
 * row.
 */
#include "kolvane/chooser.h"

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

namespace kolvane {

using namespace shared;

namespace {

// Rows are 9 pixels apart from y 34, so the eight tops run 34, 43 and on to 97; the divisions by 9
// in press_button and drag_bar rely on this.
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
    // Clearing the list area wipes the bar too, so it is drawn once more below; a second
    // exclusive-or draw would remove it again.
    pc::fill_box(102, 30, 174, 109, 205);
    c.top = static_cast<int16_t>(std::clamp(c.top + by, 1, static_cast<int>(c.highest_top)));
    draw_list_rows(c);
    pc::draw_block(kBarX, c.bar_y, c.bar, pc::DrawMode::Xor);
    pc::draw_box(178, frame_y1, 198, frame_y2, 204);
    pc::mouse_service(mouse::kShowPointer);
    // Paces the repeat while the button stays down, since kolvane_choice polls again at once.
    calibrated_delay(300);
}

// Ok gives top + the bar's row; cancel 0; nothing else ends the loop.
std::optional<int16_t> press_button(KolvaneChooser& c, int y) {
    if (y >= 12 && y <= 26) {
        pc::mouse_service(mouse::kHidePointer);
        pc::draw_box(178, 12, 198, 26, 204);
        // Integer division turns the bar's y into a row offset: 34 / 9 - 3 is 0 and 97 / 9 - 3 is
        // 7, so with top at 5 the results are 5 and 12.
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
    // Snaps to a row's top: y 36 to 44 gives 34, and y 103 gives 97. The limits above keep the bar
    // within the eight rows.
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

int16_t kolvane_chooser(int maximum, FileNameList& list) {
    pc::mouse_service(mouse::kHidePointer);
    background_save(99, 10, 201, 112);
    draw_kolvane_frame();
    KolvaneChooser c(list);
    c.bar = make_bar();
    c.count = list_files_kolvane(maximum, list);
    // The last top that still fills the window: 20 files give 13, which shows 13 to 20.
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

}  // namespace kolvane
