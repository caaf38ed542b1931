/*
 * Turns a font file into a text form and back, and draws its glyph table as a picture. The text
 * shows glyphs as art where art can express them; header values, odd cells and trailing bytes go
 * on "header", "cell" and "tail" lines of their own. Reading reverses this: those lines are
 * collected in Extras and blanked, the art parser takes the rest, and the extras are then laid
 * over its result. Both directions must agree on the cell numbering and on what the art leaves
 * out.
 */
#include "tools/fnt_text.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "formats/font_file.h"
#include "formats/image_file.h"
#include "support/font_art.h"

namespace tools {

namespace {

constexpr std::string_view kFirstLine = "drevin font text 1";
// A glyph has 6 x 8 cells, but row 0 and column 0 are not drawn, so its art is 5 wide and 7 high.
constexpr int kCodes = 128, kColumns = 6, kRows = 8;

// The code varies fastest, then the column, then the row; 768 is 128 codes times 6 columns. Code
// 65, column 2, row 3 is 65 + 256 + 2304 = 2625, and the last cell is 127 + 640 + 5376 = 6143.
// Arguments are not checked here.
int cell_index(int code, int column, int row) { return code + 128 * column + 768 * row; }
bool in_art(int column, int row) { return column >= 1 && row >= 1; }

// Looks at the drawn cells alone. A glyph whose only values lie in row 0 or column 0 gets no art;
// its cells are listed one by one instead.
bool has_lit_pixel(const formats::GlyphTable& table, int code) {
    for (int row = 1; row < kRows; ++row)
        for (int column = 1; column < kColumns; ++column)
            if (table[cell_index(code, column, row)] == 1) return true;
    return false;
}

std::string glyph_art(const formats::GlyphTable& table, int code) {
    std::string out = "code " + std::to_string(code);
    // The character is added only as a help to the reader, as in "code 65 A". Space and the
    // control codes are left out, since they would show nothing or upset the line.
    if (code > 32 && code < 127) out += std::string(" ") + static_cast<char>(code);
    out += "\n";
    for (int row = 1; row < kRows; ++row) {
        for (int column = 1; column < kColumns; ++column) out += table[cell_index(code, column, row)] == 1 ? '#' : '.';
        out += "\n";
    }
    return out;
}

std::string hex_of(std::span<const std::byte> bytes) {
    std::string out;
    char pair[4];
    for (std::byte b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", std::to_integer<unsigned>(b));
        out += pair;
    }
    return out;
}

// One bad piece empties the whole result, which callers catch by checking the count. The range
// spans both signed cell values and unsigned header words, so each caller must narrow it further.
std::vector<long> numbers_of(const std::string& text) {
    std::vector<long> numbers;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        auto value = parse_number(text.substr(start, end - start), -32768, 65535);
        if (!value) return {};
        numbers.push_back(*value);
        // When the last piece has been read, end is the text's size and this steps past it, which
        // ends the loop.
        start = end + 1;
    }
    return numbers;
}

// What the art cannot carry, gathered while the lines are read. The header starts with the usual
// ID and two zeros, which stand if the text has no header line.
struct Extras {
    std::array<long, 3> header{formats::kImageId, 0, 0};
    std::vector<std::pair<int, int16_t>> cells;  // cell number, value
    Bytes tail;
};

// One "header", "cell" or "tail" line; an error or empty.
std::string take_extra(const std::string& line, Extras& extras) {
    std::size_t space = line.find(' ');
    std::string key = line.substr(0, space), rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "header") {
        std::vector<long> n = numbers_of(rest);
        // The count is tested first, so the indexing after it is in range even when numbers_of
        // gave nothing.
        if (n.size() != 3 || n[0] < 0 || n[0] > 255 || n[1] < 0 || n[2] < 0)
            return "expected \"header ID SEGMENT OFFSET\" (0..255, 0..65535, 0..65535)";
        extras.header = {n[0], n[1], n[2]};
        return "";
    }
    if (key == "cell") {
        std::vector<long> n = numbers_of(rest);
        // numbers_of lets values up to 65535 through, so the upper limit of a signed cell is
        // checked here; its lower limit of -32768 is already ensured. The checks on code, column
        // and row keep the stored index inside the table.
        if (n.size() != 4 || n[0] < 0 || n[0] >= kCodes || n[1] < 0 || n[1] >= kColumns || n[2] < 0 || n[2] >= kRows ||
            n[3] > 32767)
            return "expected \"cell CODE COLUMN ROW VALUE\" (code 0..127, column 0..5, row 0..7)";
        extras.cells.emplace_back(cell_index(int(n[0]), int(n[1]), int(n[2])), static_cast<int16_t>(n[3]));
        return "";
    }
    // tail
    if (rest.empty() || rest.size() % 2 != 0) return "expected bytes in hex";
    for (std::size_t i = 0; i < rest.size(); i += 2) {
        char pair[3] = {rest[i], rest[i + 1], 0};
        char* end = nullptr;
        unsigned long byte = std::strtoul(pair, &end, 16);
        // strtoul accepts a sign or a leading blank, so "+5" would pass as the byte 5 if only the
        // end pointer were tested.
        if (end != pair + 2 || pair[0] == '-' || pair[0] == '+' || pair[0] == ' ') return "expected bytes in hex";
        // Bytes are appended, so several tail lines join in the order they stand.
        extras.tail.push_back(static_cast<std::byte>(byte));
    }
    return "";
}

// The blank after each word is part of the test; a bare "cell" is not taken here and goes on to
// the art parser.
bool is_extra(const std::string& line) {
    return line.starts_with("header ") || line.starts_with("cell ") || line.starts_with("tail ");
}

}  // namespace

std::optional<std::string> font_to_text(const Bytes& file, std::string& error) {
    auto data = formats::image_file_data(file);
    if (!data) {
        error = "not a font file: it is shorter than its header says";
        return std::nullopt;
    }
    if (data->size() != formats::kFontDataSize) {
        error = "not a font file: its length field is " + std::to_string(data->size()) + ", expected 12288";
        return std::nullopt;
    }
    formats::GlyphTable table{};
    formats::glyph_table_from_bytes(*data, table);
    std::string out = std::string(kFirstLine) + "\n";
    // The two words are printed unsigned, the way take_extra wants them: a stored -18432 appears
    // as 47104.
    out += "header " + std::to_string(std::to_integer<int>(file[0])) + " " +
           std::to_string(static_cast<uint16_t>(formats::get_int16(file, 1))) + " " +
           std::to_string(static_cast<uint16_t>(formats::get_int16(file, 3))) + "\n";
    out += "; '#' is a lit pixel (a cell of 1); codes not drawn are blank\n";
    std::string cells;
    for (int code = 0; code < kCodes; ++code) {
        if (has_lit_pixel(table, code)) out += "\n" + glyph_art(table, code);
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                int16_t value = table[cell_index(code, column, row)];
                // In the drawn area '#' stands for 1 and '.' for 0; outside it the reader gets no
                // art, so only 0 goes without saying. A drawn cell of 2 would look like '.', and a
                // 1 in column 0 would not show, so both get a cell line.
                bool art_shows = in_art(column, row) ? (value == 0 || value == 1) : value == 0;
                if (!art_shows)
                    cells += "cell " + std::to_string(code) + " " + std::to_string(column) + " " + std::to_string(row) +
                             " " + std::to_string(value) + "\n";
            }
    }
    if (!cells.empty()) out += "\n" + cells;
    std::span<const std::byte> tail = std::span(file).subspan(formats::kFontFileSize);
    // 70 bytes beyond the font's own size make lines of 32, 32 and 6 bytes; with none there is no
    // tail line.
    for (std::size_t at = 0; at < tail.size(); at += 32)
        out += "tail " + hex_of(tail.subspan(at, std::min<std::size_t>(32, tail.size() - at))) + "\n";
    return out;
}

std::optional<Bytes> font_from_text(const std::string& text, std::string& error) {
    const std::vector<std::string_view> views = split_lines(text);
    const std::vector<std::string> lines(views.begin(), views.end());
    Extras extras;
    std::string art;  // the same lines with ours blanked, so line numbers stay
    bool started = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        // Files with CR LF line ends are accepted; without this the first line would not match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool comment = line.empty() || line[0] == ';';
        // Blank lines and comments may come before the first line, but anything else there must be
        // exactly that line. Extras are looked for only after it.
        if (!started && !comment) {
            if (line != kFirstLine) {
                error = "line " + std::to_string(i + 1) + ": expected \"" + std::string(kFirstLine) +
                        "\" (not a font text form)";
                return std::nullopt;
            }
            started = true;
            line = ";";
        } else if (is_extra(line)) {
            std::string problem = take_extra(line, extras);
            if (!problem.empty()) {
                error = "line " + std::to_string(i + 1) + ": " + problem;
                return std::nullopt;
            }
            line = ";";
        }
        art += line + "\n";
    }
    if (!started) {
        error = "empty: not a font text form";
        return std::nullopt;
    }
    support::FontArtResult glyphs = support::parse_font_art(art);
    if (!glyphs.ok()) {
        error = glyphs.error;
        return std::nullopt;
    }
    // Laid over the finished art, so a cell line wins over what was drawn, and the later of two
    // lines for one cell wins.
    for (const auto& [index, value] : extras.cells) glyphs.table[index] = value;
    Bytes out = formats::encode_font_file(glyphs.table);
    // Only the ID at byte 0 and the words at bytes 1 and 3 are replaced; the length at byte 5
    // stays as the encoder wrote it.
    out[0] = static_cast<std::byte>(extras.header[0]);
    formats::put_int16(out, 1, static_cast<int16_t>(static_cast<uint16_t>(extras.header[1])));
    formats::put_int16(out, 3, static_cast<int16_t>(static_cast<uint16_t>(extras.header[2])));
    out.insert(out.end(), extras.tail.begin(), extras.tail.end());
    return out;
}

IndexedImage font_sheet(const formats::GlyphTable& table) {
    // The 5 x 7 drawn pixels sit inside a 7 x 9 box, which leaves a border one pixel wide on every
    // side, two where boxes meet.
    constexpr int kBoxWidth = 7, kBoxHeight = 9, kPerRow = 16;
    constexpr uint8_t kUnlit = 0, kLit = 1, kBorder = 2;
    // The sheet starts filled with the border colour, so the loop has only glyph pixels to set.
    // Pixel values are places in the palette below, whose order must follow the constants above.
    IndexedImage sheet(kBoxWidth * kPerRow, kBoxHeight * (kCodes / kPerRow), kBorder);
    sheet.palette = {{0, 0, 0}, {255, 255, 255}, {64, 64, 64}};
    for (int code = 0; code < kCodes; ++code) {
        int left = kBoxWidth * (code % kPerRow), top = kBoxHeight * (code / kPerRow);
        for (int row = 1; row < kRows; ++row)
            for (int column = 1; column < kColumns; ++column)
                sheet.at(left + column, top + row) = table[cell_index(code, column, row)] == 1 ? kLit : kUnlit;
    }
    return sheet;
}

}  // namespace tools
