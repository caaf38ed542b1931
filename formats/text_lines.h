// The lines of a text, for the formats kept as text.
#pragma once

#include <string_view>
#include <vector>

namespace formats {

// The lines without their line ends ("\n" or "\r\n"); a last line without
// one counts too.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace formats
