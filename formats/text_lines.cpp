/*
 * Cuts text into views without copying, so the caller's text must outlive the results. Empty text
 * gives no lines, and a final line end adds no empty line after it.
 */
#include "formats/text_lines.h"

#include <algorithm>

namespace formats {

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = line.find_first_not_of(" \t");
    while (at != std::string_view::npos) {
        // A last word with no blank after it makes the search return npos, which min turns into
        // the line's end.
        const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
        words.push_back(line.substr(at, end - at));
        at = line.find_first_not_of(" \t", end);
    }
    return words;
}

}  // namespace formats
