#include "tavorin/options.h"

#include <array>

#include "formats/scenario.h"
#include "platform/pc/pc.h"
#include "platform/pc/rounding.h"
#include "shared/font.h"
#include "shared/keys.h"
#include "tavorin/editor.h"
#include "tavorin/panel.h"

namespace tavorin {

namespace {

constexpr int kFirstY = 36, kExitY = 72, kBarX = 62;
constexpr std::string_view kExitLabel = "   Exit";

using OptionsBar = std::array<int16_t, pc::block_elements(70, 11)>;

// Level counts 0..9 and wraps; block type and sound flip between 0 and 1,
// and any other value read from a file becomes 0. Worked out in int, so the
// largest level also comes back to 0.
void step_option(int row) {
    formats::ScenarioHeader& h = editor.header;
    if (row == 1) {
        const int level = h.level + 1;
        h.level = static_cast<int16_t>(level > formats::kHighestLevel ? 0 : level);
    } else if (row == 2) {
        h.block_type = h.block_type == 0 ? 1 : 0;
    } else {
        h.sound = h.sound == 0 ? 1 : 0;
    }
    const int y = option_row_y(row);
    pc::fill_box(57, y, 130, y + 10, 0);
    draw_option_value(row);
}

int row_at(int y) { return pc::round_half_even(y / 12.0 - 2); }

// The bar's new y after an arrow key; it wraps between the first and exit rows.
int moved(int y, int key) {
    if (key == shared::kUp) return y - 12 < kFirstY ? kExitY : y - 12;
    if (key == shared::kDown) return y + 12 > kExitY ? kFirstY : y + 12;
    return y;
}

}  // namespace

void options_dialog() {
    OptionsBar bar{};
    pc::fill_box(0, 170, 69, 180, 6);
    pc::capture_block(0, 170, 69, 180, bar);
    xor_draw(0, 170, bar);

    int y = kFirstY;
    xor_draw(kBarX, y, bar);
    show_help_line(kHelpOptions);
    for (;;) {
        const int key = shared::wait_key_number();
        xor_draw(kBarX, y, bar);
        if (key == shared::kEsc) break;
        if (key == shared::kEnter || key == shared::kSpace) {
            if (row_at(y) == 4) break;
            step_option(row_at(y));
        }
        y = moved(y, key);
        xor_draw(kBarX, y, bar);
        if (row_at(y) == 4) shared::draw_text(57, kExitY, kExitLabel, 138);
    }
    shared::draw_text(57, kExitY, kExitLabel, 0);
}

}  // namespace tavorin
