#include "tavorin/title.h"

#include "platform/pc/pc.h"
#include "platform/pc/rounding.h"
#include "shared/delay.h"
#include "shared/font.h"
#include "tavorin/editor.h"

namespace tavorin {

namespace {

void draw_title_texts() {
    shared::draw_text(44, 35, "       Drevin Senerio Editor V1.0", 38);
    shared::draw_text(44, 55, " Copyright (c) 1994 Bramblecote Studios", 23);
    shared::draw_text(44, 65, "        All rights reserved.", 23);
    shared::draw_text(44, 185, "      Press any key to continue.", 32);
}

// A block appears or vanishes at a random place of the 11 x 13 lattice.
void sparkle() {
    const int a = pc::round_half_even(pc::next_random() * 10.0f);
    const int b = pc::round_half_even(pc::next_random() * 12.0f);
    xor_draw(99 + 11 * a, 84 + 7 * b, block_image);
}

}  // namespace

void title_screen() {
    draw_title_texts();
    pc::seed_random(pc::seconds_since_midnight());
    do {
        sparkle();
        shared::calibrated_delay(100);
    } while (pc::read_key().empty());  // the key is taken and does nothing else
    pc::clear_screen();
}

}  // namespace tavorin
