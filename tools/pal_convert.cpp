/*
 * Converts between the game's table of 145 six-bit entries and the 8-bit colours of paint
 * programs. Going out, each writer scales the table with to_8bit and lays it out in one format;
 * the table should have passed out_of_range_entry first, as the writers do not test it. Coming in,
 * import_colours recognises the format from the bytes and hands them to one parser, and
 * table_from_colours then fits the result to the table and notes what was lost. Nothing is kept
 * between calls: failures come back as an empty optional, with the reason in the caller's error
 * string.
 */
#include "tools/pal_convert.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <string_view>

#include "formats/dac_colour.h"

namespace tools {

uint8_t to_8bit(int16_t component) { return formats::widen_six_bit(component); }
// Whole-number division maps 0..255 onto 0..63. It undoes to_8bit exactly: 32 widens to 130, and
// 130 / 4 is 32 again, so a palette exported and imported comes back unchanged.
int16_t to_6bit(uint8_t component) { return static_cast<int16_t>(component / 4); }

Rgb to_8bit(const formats::PaletteEntry& entry) {
    return {to_8bit(entry.red), to_8bit(entry.green), to_8bit(entry.blue)};
}
formats::PaletteEntry to_6bit(const Rgb& colour) {
    return {to_6bit(colour.red), to_6bit(colour.green), to_6bit(colour.blue)};
}

// Returns a text about the first bad component, going entry by entry and red, green, blue within
// each. No value means that the whole table is within 0..63.
std::optional<std::string> out_of_range_entry(const formats::PaletteTable& table) {
    constexpr const char* kNames[] = {"red", "green", "blue"};
    for (int n = 0; n < kGameColours; ++n) {
        const int16_t parts[] = {table[n].red, table[n].green, table[n].blue};
        for (int i = 0; i < 3; ++i)
            if (parts[i] < 0 || parts[i] > 63)
                return "entry " + std::to_string(n) + " " + kNames[i] + " is " + std::to_string(parts[i]) +
                       ", outside 0..63";
    }
    return std::nullopt;
}

namespace {

// The format must have exactly three integer conversions, and its result must fit 31 characters.
// The longest one used here is "255 255 255", with 11.
std::string triple(const Rgb& c, const char* format) {
    char line[32];
    std::snprintf(line, sizeof line, format, c.red, c.green, c.blue);
    return line;
}

}  // namespace

// The first line is what import_colours recognises the format by. The text after the tab is the
// colour's name, which parse_triple ignores on the way back.
std::string export_gpl(const formats::PaletteTable& table, const std::string& name) {
    std::string out = "GIMP Palette\nName: " + name + "\nColumns: 16\n#\n";
    for (int n = 0; n < kGameColours; ++n)
        out += triple(to_8bit(table[n]), "%3d %3d %3d") + "\tentry " + std::to_string(n) + "\n";
    return out;
}

// The third line is the colour count, which parse_jasc trusts to tell how many lines to read, so
// it must match the loop below.
std::string export_jasc(const formats::PaletteTable& table) {
    std::string out = "JASC-PAL\r\n0100\r\n" + std::to_string(kGameColours) + "\r\n";
    for (int n = 0; n < kGameColours; ++n) out += triple(to_8bit(table[n]), "%d %d %d") + "\r\n";
    return out;
}

Bytes export_act(const formats::PaletteTable& table) {
    // 256 colours of three bytes make 768, and the trailer adds 4. Filling with zeros first leaves
    // the unused colours 145..255 black.
    Bytes out(772, std::byte{0});
    for (int n = 0; n < kGameColours; ++n) {
        Rgb c = to_8bit(table[n]);
        out[3 * n] = std::byte{c.red};
        out[3 * n + 1] = std::byte{c.green};
        out[3 * n + 2] = std::byte{c.blue};
    }
    // The trailer: colour count, then "no transparent colour", big-endian.
    out[768] = std::byte{0};
    // The count is 145, or 00 91 in hex, so the high byte before it is zero. parse_act reads this
    // back as 256 * 0 + 145.
    out[769] = std::byte{kGameColours};
    out[770] = std::byte{0xFF};
    out[771] = std::byte{0xFF};
    return out;
}

std::string export_hex(const formats::PaletteTable& table) {
    std::string out;
    for (int n = 0; n < kGameColours; ++n) out += triple(to_8bit(table[n]), "%02x%02x%02x") + "\n";
    return out;
}

// Each line starts with an alpha of FF, fully opaque. The eight digits are what lets the import
// tell these lines from the six of a hex list.
std::string export_paint_net(const formats::PaletteTable& table) {
    // paint.net's own palette window holds 96 colours and takes the first
    // 96; pal import reads them all back.
    std::string out =
        "; paint.net palette: entries 0..144 of a Drevin palette, one AARRGGBB line each\n"
        "; (paint.net shows the first 96)\n";
    for (int n = 0; n < kGameColours; ++n) out += triple(to_8bit(table[n]), "FF%02X%02X%02X") + "\n";
    return out;
}

IndexedImage palette_swatches(const formats::PaletteTable& table) {
    // 16 columns by 10 rows give 160 cells for 145 entries, so the last 15 cells stay grey. The
    // image is 256 by 160 pixels.
    constexpr int kSwatch = 16, kColumns = 16, kRows = 10;
    constexpr uint8_t kUnused = kGameColours;  // the grey of the cells past entry 144
    IndexedImage image(kSwatch * kColumns, kSwatch * kRows, kUnused);
    // A pixel's value is an index into this list, so the entries must go in first and in order;
    // the grey pushed after them then lands at index 145, the value the image was filled with.
    for (int n = 0; n < kGameColours; ++n) image.palette.push_back(to_8bit(table[n]));
    image.palette.push_back({128, 128, 128});
    // Entry 144 falls in column 144 % 16 = 0 and row 144 / 16 = 9, so it covers x 0..15 and y
    // 144..159.
    for (int n = 0; n < kGameColours; ++n)
        for (int y = 0; y < kSwatch; ++y)
            for (int x = 0; x < kSwatch; ++x)
                image.at(kSwatch * (n % kColumns) + x, kSwatch * (n / kColumns) + y) = static_cast<uint8_t>(n);
    return image;
}

namespace {

// Returns a view into the same text, not a copy, so that text must outlive it. A carriage return
// is not trimmed, so split_lines has to have removed it already.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Lines are indexed from 0 in the code but numbered from 1 in messages.
std::string line_error(std::size_t index, const std::string& what) {
    return "line " + std::to_string(index + 1) + ": " + what;
}

// "R G B" (then anything, such as a colour name) with each part 0..255.
std::optional<Rgb> parse_triple(std::string_view line) {
    int parts[3];
    for (int& part : parts) {
        // from_chars does not skip leading white space, so it is trimmed before each number.
        line = trimmed(line);
        auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), part);
        // A number too large for int comes back as an error as well, so it is refused like 256 or
        // -1.
        if (error != std::errc() || part < 0 || part > 255) return std::nullopt;
        line.remove_prefix(static_cast<std::size_t>(end - line.data()));
        // A number must end at a space, a tab or the end of the line. This refuses "12.5 0 0" and
        // "1,2,3" but lets "255 0 0 Red" through.
        if (!line.empty() && line.front() != ' ' && line.front() != '\t') return std::nullopt;
    }
    return Rgb{static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]), static_cast<uint8_t>(parts[2])};
}

std::optional<std::vector<Rgb>> parse_gpl(const std::vector<std::string_view>& lines, std::string& error) {
    std::vector<Rgb> colours;
    // Starts at the second line because import_colours has already matched the first. Blank,
    // comment, Name and Columns lines are skipped wherever they stand.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = trimmed(lines[i]);
        if (line.empty() || line.front() == '#' || line.starts_with("Name:") || line.starts_with("Columns:")) continue;
        auto colour = parse_triple(line);
        if (!colour) {
            error = line_error(i, "expected three numbers 0..255 (red green blue)");
            return std::nullopt;
        }
        colours.push_back(*colour);
    }
    return colours;
}

std::optional<std::vector<Rgb>> parse_jasc(const std::vector<std::string_view>& lines, std::string& error) {
    if (lines.size() < 3 || trimmed(lines[1]) != "0100") {
        error = "line 2: expected the version \"0100\"";
        return std::nullopt;
    }
    auto count = parse_number(std::string(trimmed(lines[2])), 0, 65535);
    if (!count) {
        error = "line 3: expected the number of colours";
        return std::nullopt;
    }
    std::vector<Rgb> colours;
    // Stops once the announced count is reached, so anything after it is ignored, trailing blank
    // lines included. A blank line before that is an error.
    for (std::size_t i = 3; i < lines.size() && colours.size() < static_cast<std::size_t>(*count); ++i) {
        auto colour = parse_triple(lines[i]);
        if (!colour) {
            error = line_error(i, "expected three numbers 0..255 (red green blue)");
            return std::nullopt;
        }
        colours.push_back(*colour);
    }
    if (colours.size() < static_cast<std::size_t>(*count)) {
        error = "the file announces " + std::to_string(*count) + " colours but holds " + std::to_string(colours.size());
        return std::nullopt;
    }
    return colours;
}

// Returns 0..15, or -1 for anything that is not a hex digit in either case.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// paint.net's palette: lines of "aarrggbb" (the alpha is left out) and
// comment lines starting with ';'. Nothing when any line is something else.
std::optional<std::vector<Rgb>> parse_paint_net(const std::vector<std::string_view>& lines) {
    std::vector<Rgb> colours;
    for (std::string_view line : lines) {
        line = trimmed(line);
        if (line.empty() || line.front() == ';') continue;
        if (line.size() != 8) return std::nullopt;
        uint8_t parts[4];
        for (std::size_t i = 0; i < 4; ++i) {
            int high = hex_digit(line[2 * i]), low = hex_digit(line[2 * i + 1]);
            if (high < 0 || low < 0) return std::nullopt;
            parts[i] = static_cast<uint8_t>(16 * high + low);
        }
        // The first pair is the alpha and is dropped: "FF8000C0" gives 128 0 192.
        colours.push_back({parts[1], parts[2], parts[3]});
    }
    // A file that is empty or all comments counts as no match, so import_colours goes on to its
    // next guess.
    if (colours.empty()) return std::nullopt;
    return colours;
}

// Lines of "rrggbb" or "#rrggbb"; nothing when any line is something else.
std::optional<std::vector<Rgb>> parse_hex(const std::vector<std::string_view>& lines) {
    std::vector<Rgb> colours;
    for (std::string_view line : lines) {
        line = trimmed(line);
        if (line.empty()) continue;
        // The # is optional on each line separately: "#ff8000" and "ff8000" both give 255 128 0.
        if (line.front() == '#') line.remove_prefix(1);
        if (line.size() != 6) return std::nullopt;
        uint8_t parts[3];
        for (int i = 0; i < 3; ++i) {
            int high = hex_digit(line[2 * i]), low = hex_digit(line[2 * i + 1]);
            if (high < 0 || low < 0) return std::nullopt;
            parts[i] = static_cast<uint8_t>(16 * high + low);
        }
        colours.push_back({parts[0], parts[1], parts[2]});
    }
    if (colours.empty()) return std::nullopt;
    return colours;
}

// The caller must pass 768 or 772 bytes, since the size is not tested again. The shorter form has
// no count and always gives 256 colours.
std::optional<std::vector<Rgb>> parse_act(const Bytes& file, std::string& error) {
    std::size_t count = 256;
    if (file.size() == 772) {
        count = 256 * std::to_integer<std::size_t>(file[768]) + std::to_integer<std::size_t>(file[769]);
        // Capping the count at 256 keeps the loop below inside the first 768 bytes, clear of the
        // trailer.
        if (count == 0 || count > 256) {
            error = "offset 768: the colour count is " + std::to_string(count) + ", expected 1..256";
            return std::nullopt;
        }
    }
    std::vector<Rgb> colours;
    for (std::size_t n = 0; n < count; ++n)
        colours.push_back({std::to_integer<uint8_t>(file[3 * n]), std::to_integer<uint8_t>(file[3 * n + 1]),
                           std::to_integer<uint8_t>(file[3 * n + 2])});
    return colours;
}

}  // namespace

// Tries the formats with a fixed opening first, then the two text forms that are known only by
// every line fitting, and last .act, which has nothing but its size to go by. Changing this order
// could give a file to the wrong parser.
std::optional<ImportedColours> import_colours(const Bytes& file, std::string& error) {
    // The text and its lines only point into file, so nothing built from them may be kept past
    // this call; the colours are copied out.
    std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    std::vector<std::string_view> lines = split_lines(text);
    std::string_view first = lines.empty() ? std::string_view() : trimmed(lines[0]);
    std::optional<std::vector<Rgb>> colours;
    ImportedColours result;
    if (first == "GIMP Palette") {
        result.format = "gpl";
        colours = parse_gpl(lines, error);
    } else if (first == "JASC-PAL") {
        result.format = "jasc";
        colours = parse_jasc(lines, error);
    } else if (file.size() >= 8 && std::string_view(text.data(), 8) == "\x89PNG\r\n\x1a\n") {
        result.format = "png";
        colours = png_palette(file, error);
    } else if ((colours = parse_paint_net(lines))) {
        // The condition assigns as it tests: a failed guess leaves colours empty and the next
        // branch tries again. Neither guess sets error, as a mismatch here is not yet a failure.
        result.format = "paint.net";
    } else if ((colours = parse_hex(lines))) {
        result.format = "hex";
    } else if (file.size() == 768 || file.size() == 772) {
        result.format = "act";
        colours = parse_act(file, error);
    } else {
        error =
            "not a palette this tool knows (GIMP .gpl, JASC-PAL, .act of 768 or 772 bytes, paint.net .txt, "
            "hex list, indexed PNG)";
    }
    // Reached without colours either because the chosen parser failed or because no format
    // matched; in the second case the text above is the reason.
    if (!colours) return std::nullopt;
    result.colours = std::move(*colours);
    return result;
}

formats::PaletteTable table_from_colours(const std::vector<Rgb>& colours, std::vector<std::string>& notes) {
    // Starts with every component zero, so entries the input does not reach are black.
    formats::PaletteTable table{};
    // For 256 colours the note says that the first 145 are taken and the other 111 left out.
    if (colours.size() > static_cast<std::size_t>(kGameColours))
        notes.push_back(std::to_string(colours.size()) + " colours: the first 145 are taken, the other " +
                        std::to_string(colours.size() - kGameColours) + " left out");
    if (colours.size() < static_cast<std::size_t>(kGameColours))
        notes.push_back("only " + std::to_string(colours.size()) + " colours: entries " +
                        std::to_string(colours.size()) + "..144 are black");
    // Rounding is the rule for 8-bit colours, so it is said once, with the
    // first case as an example.
    int rounded = 0;
    std::string example;
    for (std::size_t n = 0; n < colours.size() && n < static_cast<std::size_t>(kGameColours); ++n) {
        table[n] = to_6bit(colours[n]);
        Rgb back = to_8bit(table[n]);
        // Only colours that do not survive the trip to 6 bits and back are counted. 130 becomes 32
        // and widens to 130, so nothing is lost; 128 also becomes 32 but comes back as 130, so it
        // counts as rounded.
        if (back == colours[n]) continue;
        // The old value of the counter is tested, so the example is built for the first rounded
        // colour only.
        if (rounded++ == 0) {
            std::ostringstream first;
            first << "entry " << n << ", " << triple(colours[n], "%d %d %d") << ", becomes " << table[n].red << " "
                  << table[n].green << " " << table[n].blue << " (6-bit), which is " << triple(back, "%d %d %d")
                  << " in 8 bits";
            example = first.str();
        }
    }
    if (rounded > 0)
        notes.push_back(std::to_string(rounded) + (rounded == 1 ? " colour was" : " colours were") +
                        " rounded to the game's 6 bits a component (the first: " + example + ")");
    return table;
}

}  // namespace tools
