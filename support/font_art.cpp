/*
 * Parses the drawn font in one pass over its lines. Each block's header gives a character code,
 * and its seven rows fill that code's cells in the table. The first malformed line ends the parse
 * with a numbered message, so after an error the table may be partly filled.
 */
#include "support/font_art.h"

#include <charconv>
#include <vector>

#include "formats/text_lines.h"

namespace support {

namespace {

constexpr int kGlyphRows = 7;
constexpr int kGlyphColumns = 5;

std::string at_line(std::size_t index, const std::string& message) {
    return "line " + std::to_string(index + 1) + ": " + message;
}

// The code of a "code N ..." header, or -1.
int header_code(std::string_view line) {
    constexpr std::string_view kHeader = "code ";
    if (!line.starts_with(kHeader)) return -1;
    line.remove_prefix(kHeader.size());
    int code = -1;
    auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), code);
    // The number must end the line or be followed by a space: "code 65 A" gives 65, "code 65x"
    // gives -1.
    if (error != std::errc() || (end != line.data() + line.size() && *end != ' ')) return -1;
    return code;
}

}  // namespace

FontArtResult parse_font_art(std::string_view text) {
    FontArtResult result;
    std::vector<std::string_view> lines = formats::split_lines(text);
    std::vector<bool> seen(128, false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.empty() || line.front() == ';') continue;
        int code = header_code(line);
        if (code < 0 || code > 127) {
            result.error = at_line(i, "expected \"code N\" with N from 0 to 127");
            return result;
        }
        if (seen[code]) {
            result.error = at_line(i, "code " + std::to_string(code) + " drawn twice");
            return result;
        }
        seen[code] = true;
        for (int row = 1; row <= kGlyphRows; ++row) {
            std::size_t at = i + row;
            // A block cut off by the end of the text yields an empty row here, which fails the
            // length check.
            std::string_view art = at < lines.size() ? lines[at] : std::string_view();
            if (art.size() != kGlyphColumns || art.find_first_not_of("#.") != std::string_view::npos) {
                result.error = at_line(at, "expected a row of five '#' or '.'");
                return result;
            }
            // Code 65, column 1, row 1 lands at 65 + 128 + 768 = 961; column 0 and row 0 stay
            // unlit.
            for (int column = 1; column <= kGlyphColumns; ++column)
                result.table[code + 128 * column + 768 * row] = art[column - 1] == '#' ? 1 : 0;
        }
        // Skips the seven rows just read; the loop's own step then passes the header.
        i += kGlyphRows;
    }
    return result;
}

}  // namespace support
