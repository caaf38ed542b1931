// Text output with the platform's own 8 x 8 characters: 40 x 25 cells drawn
// into the mode 13h page, 80 x 25 cells in the text modes, which also echo
// to standard output.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

#include "data/chars/chars_art.h"
#include "platform/pc/machine_state.h"

namespace pc {
namespace machine {

namespace {

constexpr int kTextRows = 25;
constexpr int kCell = 8;

using GlyphTable = std::array<std::array<uint8_t, 8>, 256>;

// The text art: "code N" and a label, then eight rows of eight '#' (lit) or
// '.' characters, row 0 first. Lines starting with ';' are comments.
GlyphTable parse_chars(const char* art) {
    // Zero-filled, so a code the art does not define comes out as a blank glyph. If a code appears
    // twice, the later entry wins.
    GlyphTable table{};
    std::istringstream in(art);
    std::string line;
    int line_number = 0;
    auto fail = [&](const std::string& why) {
        throw std::runtime_error("chars art line " + std::to_string(line_number) + ": " + why);
    };
    while (std::getline(in, line)) {
        ++line_number;
        if (line.empty() || line[0] == ';') continue;
        if (line.rfind("code ", 0) != 0) fail("expected \"code N\"");
        // "code N", then the character's name if any.
        int code = -1;
        const char* end = line.data() + line.size();
        const auto [after, error] = std::from_chars(line.data() + 5, end, code);
        // The number must end the line or be followed by a space: "code 65 A" gives 65, while
        // "code 65A" is refused.
        if (error != std::errc() || (after != end && *after != ' ')) fail("expected \"code N\"");
        if (code < 0 || code > 255) fail("code out of range");
        for (int row = 0; row < kCell; ++row) {
            // The eight rows are read straight after the heading, so a blank or comment line among
            // them is an error and is not skipped.
            if (!std::getline(in, line)) fail("glyph cut short");
            ++line_number;
            if (line.size() != kCell || line.find_first_not_of("#.") != std::string::npos) fail("bad glyph row");
            uint8_t bits = 0;
            for (int col = 0; col < kCell; ++col) {
                // The leftmost character goes to the top bit, so "#......#" becomes 0x81.
                // draw_glyph_cell tests the bits in the same order.
                if (line[col] == '#') bits |= static_cast<uint8_t>(0x80 >> col);
            }
            table[code][row] = bits;
        }
    }
    return table;
}

// The EGA mode counts as text here: its characters go to the cells and the echo, not to the pixel
// page.
bool text_mode() { return state().mode != VideoMode::Vga320x200; }

// Rows and columns count from 1. With 80 columns, row 2, column 1 is index 80. There is no bounds
// check, so put_char wraps before it calls this.
TextCell& cell(int row, int col) {
    Machine& m = state();
    return m.cells[(row - 1) * m.text_cols + (col - 1)];
}

void draw_glyph_cell(int row, int col, uint8_t code, int colour) {
    const auto& rows = glyph(code);
    const int x0 = (col - 1) * kCell, y0 = (row - 1) * kCell;
    for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
            const bool lit = (rows[y] & (0x80 >> x)) != 0;
            // Unlit pixels are written as colour 0, so a character fully replaces whatever was in
            // its cell.
            set_pixel(x0 + x, y0 + y, lit ? colour : 0);
        }
    }
}

void scroll_up() {
    Machine& m = state();
    // Dropping the first row from the front moves the others up, and the resize adds a blank row
    // in the current colour at the end. The cell count is the same afterwards.
    m.cells.erase(m.cells.begin(), m.cells.begin() + m.text_cols);
    m.cells.resize(static_cast<std::size_t>(m.text_cols) * kTextRows,
                   TextCell{' ', static_cast<uint8_t>(m.text_colour)});
    if (!text_mode()) {
        const int line = kScreenWidth * kCell;
        // Moves the page up by one text line, 320 x 8 = 2560 bytes. The ranges overlap, which a
        // forward copy allows because the destination comes first.
        std::copy(m.pixels.begin() + line, m.pixels.end(), m.pixels.begin());
        std::fill(m.pixels.end() - line, m.pixels.end(), uint8_t{0});
        mark_dirty(0, 0, kScreenWidth - 1, kScreenHeight - 1);
    }
    touch_display();
}

void next_line() {
    Machine& m = state();
    m.text_col = 1;
    if (m.text_row == kTextRows) {
        scroll_up();
    } else {
        ++m.text_row;
    }
}

void put_char(uint8_t code) {
    Machine& m = state();
    // Wrapping waits for the next character. After the last column is written the cursor rests one
    // past it, so filling the bottom right cell does not scroll the screen by itself. Control
    // codes get no special treatment and are drawn as glyphs.
    if (m.text_col > m.text_cols) next_line();
    cell(m.text_row, m.text_col) = {code, static_cast<uint8_t>(m.text_colour)};
    if (!text_mode()) draw_glyph_cell(m.text_row, m.text_col, code, m.text_colour);
    touch_display();
    ++m.text_col;
}

std::string quoted_for_log(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\0') {
            out += "\\0";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A DOS text attribute's foreground as a terminal colour code. The PC's
// light grey and white are the terminal's own text colour (white bold), so
// they stay readable on a light background as on a dark one.
std::string terminal_colour(int colour) {
    // DOS has blue in bit 0 and red in bit 2, ANSI the reverse, so the table swaps them. Colour 1
    // gives 30 + 4 = 34, and colour 12 gives 90 + 1 = 91.
    static constexpr int kAnsiOfDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const int c = colour & 15;
    if (c == 7) return "\x1b[39m";
    if (c == 15) return "\x1b[1;39m";
    const int code = (c < 8 ? 30 : 90) + kAnsiOfDos[c & 7];
    return "\x1b[" + std::to_string(code) + "m";
}

void echo_to_stdout(std::string_view text, bool line_end) {
    Machine& m = state();
    if (!m.options.echo_text_to_stdout) return;
    std::string out;
    for (char c : text) out += c == '\0' ? ' ' : c;
    // The colour is reset before the newline is added, so each echoed piece leaves the terminal in
    // its normal state. Empty text gets no colour codes.
    if (m.options.stdout_is_terminal && !out.empty()) out = terminal_colour(m.text_colour) + out + "\x1b[0m";
    if (line_end) out += '\n';
    const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
    // Nobody reads any more (a closed pipe): the echo stops, the run goes on.
    if ((!written || std::fflush(stdout) != 0) && errno == EPIPE) {
        m.options.echo_text_to_stdout = false;
        std::clearerr(stdout);
    }
}

// The register that differs most from colour 0, the background every
// character cell is drawn on.
int register_standing_out() {
    const Rgb background = dac_register(0);
    // Starting at -1 means register 1 is chosen even when all registers equal the background. On a
    // tie the lowest register stays.
    int best = 0, best_distance = -1;
    for (int reg = 1; reg < 256; ++reg) {
        const Rgb c = dac_register(reg);
        const int dr = c.r - background.r, dg = c.g - background.g, db = c.b - background.b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance > best_distance) {
            best = reg;
            best_distance = distance;
        }
    }
    return best;
}

}  // namespace

void begin_report_text() {
    Machine& m = state();
    if (m.text_col != 1) next_line();
    // In mode 13h the program may have changed the palette, so a fixed colour number could be
    // invisible; the choice is made from the registers as they are now.
    m.text_colour = text_mode() ? 7 : register_standing_out();
}

const std::array<uint8_t, 8>& glyph(uint8_t code) {
    // Parsed once, on first use. Malformed art therefore shows up as an exception from the first
    // call that needs a glyph.
    static const GlyphTable table = parse_chars(kCharsArt);
    return table[code];
}

// Keeps the cell array and the column count in step, which cell() and scroll_up rely on. Pixels
// are left alone; the callers clear them beforehand.
void reset_text_screen(int columns, int colour) {
    Machine& m = state();
    m.text_cols = columns;
    m.text_colour = colour;
    m.cells.assign(static_cast<std::size_t>(columns) * kTextRows, TextCell{' ', static_cast<uint8_t>(colour)});
    m.text_row = 1;
    m.text_col = 1;
    touch_display();
}

}  // namespace machine

using machine::state;

void set_text_position(int row, int column) {
    machine::Machine& m = state();
    // The resting place one past the last column, which printing can reach, cannot be set from
    // here.
    if (row < 1 || row > machine::kTextRows || column < 1 || column > m.text_cols) {
        fatal_error(Error::IllegalFunctionCall);
    }
    m.text_row = row;
    m.text_col = column;
}

void set_text_colour(int colour) {
    // The limit matches the cells, which store the colour in one byte.
    if (colour < 0 || colour > 255) fatal_error(Error::IllegalFunctionCall);
    state().text_colour = colour;
}

void print_text(std::string_view text, bool line_end) {
    machine::Machine& m = state();
    // A waiting wrap is done before logging, so the log shows where the first character really
    // lands. Empty text skips it: a bare line end after a full row then advances one line, not
    // two.
    if (!text.empty() && m.text_col > m.text_cols) machine::next_line();
    log_event("print " + std::to_string(m.text_row) + " " + std::to_string(m.text_col) + " " +
              std::to_string(m.text_colour) + " " + machine::quoted_for_log(text) + (line_end ? " nl" : ""));
    if (machine::text_mode()) machine::echo_to_stdout(text, line_end);
    for (char c : text) machine::put_char(static_cast<uint8_t>(c));
    if (line_end) machine::next_line();
}

// Row by row, text_columns() cells to a row. A mode change may reallocate the array, so the
// pointer should be fetched again after one.
const TextCell* text_cells() { return state().cells.data(); }
int text_columns() { return state().text_cols; }
int text_rows() { return machine::kTextRows; }

const std::array<uint8_t, 8>& text_glyph(uint8_t code) { return machine::glyph(code); }

}  // namespace pc
