// What the window adds to the PC it shows: the help card drawn over the
// picture, and the names of its screenshots. Pure, no SDL.
#pragma once

#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/present/window_frame.h"

namespace pc::present {

// The help card: the program's own keys (as the program gives them), then
// the host's. A program with no card of its own gets the host's keys alone.
std::vector<std::string> help_card_lines(std::span<const std::string_view> program_lines,
                                         std::span<const std::string_view> host_lines);
// The same with the window's keys.
std::vector<std::string> help_card_lines(std::span<const std::string_view> program_lines);

// The lines in the machine's 8 x 8 characters, light on dark blue inside a
// frame, one pixel per screen pixel.
struct CardImage {
    int w = 0, h = 0;
    std::vector<Argb> pixels;  // row by row
};
CardImage render_card(const std::vector<std::string>& lines);

// The question before a closed window quits, as a card: the question, then
// its two answers side by side. `quit` and `go_back` are where the answers
// lie on the card, in its pixels.
struct QuestionCard {
    CardImage image;
    struct Area {
        int x = 0, y = 0, w = 0, h = 0;
        bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    };
    Area quit, go_back;
};
QuestionCard quit_question_card(const std::string& question);

// "drevin-shot-20240131-235959.png", then "-2", "-3", ... before ".png" for
// the later tries of the same second. No DOS program lists such a name.
std::string shot_file_name(const std::tm& local_time, int attempt);

}  // namespace pc::present
