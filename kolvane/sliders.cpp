// The red, green and blue numbers and sliders that edit the work colour.
#include <cstdlib>
#include <string>

#include "kolvane/editor.h"
#include "kolvane/palette_display.h"
#include "platform/pc/pc.h"
#include "shared/font.h"
#include "shared/palette.h"

namespace kolvane {

namespace {

constexpr int16_t kMaxValue = 63;

int slider_left(int channel) { return 110 + 30 * channel; }
int slider_colour(int channel) { return kRedColour + channel; }

int16_t& channel_value(int channel) {
    formats::PaletteEntry& entry = shared::palette_table[editor.work_colour];
    if (channel == 0) return entry.red;
    if (channel == 1) return entry.green;
    return entry.blue;
}

int16_t knob_row_for(int channel) { return static_cast<int16_t>(91 - channel_value(channel)); }

void fill_knob(int channel, int colour) {
    const int x = slider_left(channel);
    const int row = editor.knob_row[channel];
    pc::fill_box(x + 1, row, x + 19, row + 1, colour);
}

// As the platform prints an integer: the sign place, the digits, one
// trailing space (which wipes the last digit of a longer old value), then a
// line end.
void print_number(int column, int value) {
    pc::set_text_position(1, column);
    const std::string sign = value < 0 ? "-" : " ";
    pc::print_text(sign + std::to_string(std::abs(value)) + " ", true);
}

void draw_slider(int channel) {
    const int x = slider_left(channel);
    const int colour = slider_colour(channel);
    pc::fill_box(x, 10, x + 20, 27, colour);  // up button
    pc::draw_box(x, 10, x + 20, 27, kFrameColour);
    pc::draw_box(x, 27, x + 20, 93, kFrameColour);  // the track, its inside stays 0
    editor.knob_row[channel] = knob_row_for(channel);
    fill_knob(channel, colour);
    pc::fill_box(x, 94, x + 20, 111, colour);  // down button
    pc::draw_box(x, 93, x + 20, 111, kFrameColour);
}

}  // namespace

void draw_channel_numbers() {
    pc::set_text_colour(kMarkerColour);
    print_number(22, channel_value(2));
    print_number(14, channel_value(0));
    print_number(18, channel_value(1));
}

void draw_sliders() {
    for (int channel = 0; channel < 3; ++channel) draw_slider(channel);
    const char up_arrow[] = {24, 0};
    const char down_arrow[] = {25, 0};
    for (int channel = 0; channel < 3; ++channel) {
        const int x = slider_left(channel) + 7;
        shared::draw_text(x, 15, up_arrow, kMarkerColour);
        shared::draw_text(x, 99, down_arrow, kMarkerColour);
    }
}

void act_on_slider(int channel, int y) {
    int16_t& value = channel_value(channel);
    if (10 <= y && y <= 27) {
        if (value < kMaxValue)
            ++value;
        else
            value = kMaxValue;
    } else if (29 <= y && y <= 92) {
        value = static_cast<int16_t>(92 - y);
    } else if (94 <= y && y <= 111) {
        if (value > 0)
            --value;
        else
            value = 0;
    } else {
        return;  // the frame rows 28 and 93, and off the slider
    }
    shared::apply_palette();
}

void redraw_knobs() {
    draw_channel_numbers();
    for (int channel = 0; channel < 3; ++channel) fill_knob(channel, 0);
    for (int channel = 0; channel < 3; ++channel) editor.knob_row[channel] = knob_row_for(channel);
    for (int channel = 0; channel < 3; ++channel) fill_knob(channel, slider_colour(channel));
}

}  // namespace kolvane
