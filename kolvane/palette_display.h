// Kolvane's main screen apart from the menu: the swatch grid with its
// marker, the channel numbers and sliders, the "Workcol =" read-out and the
// two previews in game colours.
#pragma once

#include <cstdint>

namespace kolvane {

void draw_swatch_grid();
// Initial: the marker goes on 136 and 136 is returned. Otherwise the colour
// under the pointer, or the work colour when that is no game colour; the
// marker moves to the result.
int16_t pick_colour(bool initial);

void draw_channel_numbers();
void draw_sliders();
// Channel 0 red, 1 green, 2 blue; y is the pointer row.
void act_on_slider(int channel, int y);
void redraw_knobs();
void update_work_colour_readout();

void draw_piece_preview();
void draw_panel_preview();

}  // namespace kolvane
