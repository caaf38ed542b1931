// Kolvane's editor state: one instance for the whole run, shared by the
// main loop, the palette display and the menu commands.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kolvane/listing.h"

namespace kolvane {

constexpr int16_t kFirstGameColour = 1;
constexpr int16_t kLastGameColour = 144;
constexpr int16_t kStartWorkColour = 136;

// Interface colours, set once at start-up above the game's registers.
constexpr int kRedColour = 200;     // red slider, "Menu", prompts
constexpr int kGreenColour = 201;   // green slider, status messages
constexpr int kBlueColour = 202;    // blue slider, menu highlight
constexpr int kMarkerColour = 203;  // marker, arrows, channel numbers
constexpr int kFrameColour = 204;   // slider frames, menu items

struct Editor {
    std::string file_name = "DREVIN.PAL";  // what Save writes
    int16_t work_colour = kStartWorkColour;
    int16_t last_shown_work_colour = 0;  // 0: the read-out is drawn on the first pass
    int16_t marker_x = 0, marker_y = 0;  // top-left of the marker outline
    std::array<int16_t, 3> knob_row{};   // per channel: 91 minus its value
    kolvane::FileNameList file_names{};  // filled by the Load chooser
};

extern Editor editor;

// The message line under the previews.
constexpr int kMessageX = 0, kMessageY = 190;
void show_message(const char* text, int colour);
void remove_message(const char* text);

// The mouse service codes the program uses.
void read_mouse();
void read_buttons();
void show_pointer();
void hide_pointer();

}  // namespace kolvane
