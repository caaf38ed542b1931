// The lines of a text and the words of a line, for the formats kept as
// text.
#pragma once

#include <string_view>
#include <vector>

namespace formats {

// The lines without their line ends ("\n" or "\r\n"); a last line without
// one counts too.
std::vector<std::string_view> split_lines(std::string_view text);

// The words of a line, split at runs of spaces and tabs: how script and
// journal lines are read.
std::vector<std::string_view> split_words(std::string_view line);

}  // namespace formats
