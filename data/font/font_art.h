// The game font's text art (data/font/drevin_font.txt), built in.
#pragma once

#include <string_view>

namespace drevin_data {

std::string_view font_art();

}  // namespace drevin_data
