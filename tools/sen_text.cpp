/*
 * Turns the bytes of a scenario file into lines of text and reads such text back. Writing decodes
 * a copy padded to full size and takes the filler, the score rows and the tail straight from the
 * raw bytes. Reading gathers the lines into a TextForm, joins the pit rows with the cell lines,
 * and only then encodes the scenario and lays the raw parts over the result. The take_ helpers and
 * build_grid return an error message, empty on success, and the first error ends the reading;
 * warnings pile up in the form and do not stop it.
 */
#include "tools/sen_text.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "formats/scenario.h"
#include "tools/json.h"

namespace tools {

namespace {

constexpr std::string_view kFirstLine = "drevin scenario text 1";
constexpr std::size_t kTailBytesPerLine = 32;

const char* kHexDigits = "0123456789abcdef";

// Gives -1 for anything but a hex digit, which callers test for by sign. Capitals are accepted
// although hex_of writes small letters.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string hex_of(std::span<const std::byte> bytes) {
    std::string out;
    for (std::byte b : bytes) {
        out += kHexDigits[std::to_integer<int>(b) >> 4];
        out += kHexDigits[std::to_integer<int>(b) & 15];
    }
    return out;
}

// Two digits make a byte, the high one first: "1f" is 16 * 1 + 15 = 31. An odd length or a bad
// digit fails, but an empty text succeeds with no bytes, so a caller that needs some must check
// for that itself.
std::optional<Bytes> bytes_of_hex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    Bytes out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = hex_value(hex[i]), low = hex_value(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<std::byte>(16 * high + low));
    }
    return out;
}

// The view borrows the bytes and is valid only as long as they are.
std::string_view as_chars(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

// The named marks are tested first because 3 also falls in the digit range below. 12 becomes 'a' +
// 2 = 'c' and 36 becomes 'A', while 62 and every negative value become '*', whose number
// scenario_to_text then spells out in a cell line.
char cell_char(int16_t value) {
    switch (value) {
        case 0: return '.';
        case 1: return '|';
        case 3: return '#';
    }
    if (value >= 2 && value <= 9) return static_cast<char>('0' + value);
    if (value >= 10 && value <= 35) return static_cast<char>('a' + value - 10);
    if (value >= 36 && value <= 61) return static_cast<char>('A' + value - 36);
    return '*';
}

// Undoes cell_char, so 'c' gives 12 again. The digits '0', '1' and '3' are read too, as the same
// values as '.', '|' and '#', though cell_char does not write them.
std::optional<int16_t> cell_value(char ch) {
    switch (ch) {
        case '.': return 0;
        case '|': return 1;
        case '#': return 3;
    }
    if (ch >= '0' && ch <= '9') return static_cast<int16_t>(ch - '0');
    if (ch >= 'a' && ch <= 'z') return static_cast<int16_t>(ch - 'a' + 10);
    if (ch >= 'A' && ch <= 'Z') return static_cast<int16_t>(ch - 'A' + 36);
    return std::nullopt;
}

// quoted_with hands the lambda the bytes it wants escaped; the lambda writes the prefix and two
// hex digits. The byte is unsigned, so both digit indexes stay within 0..15. unquoted understands
// only the default prefix, so a text made with another one does not read back.
std::string quoted(std::string_view bytes, std::string_view escape) {
    return quoted_with(bytes, [escape](std::string& out, unsigned char u) {
        out += escape;
        out += kHexDigits[u >> 4];
        out += kHexDigits[u & 15];
    });
}

// Works on what lies between the outer quotes. A quote in there must be escaped, and a backslash
// must be followed by a quote, a backslash, or x and two hex digits; anything else fails.
std::optional<std::string> unquoted(std::string_view text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
    text = text.substr(1, text.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash just before the closing quote ends up here: in "abc\" the last quote was
        // stripped as the outer one, leaving the backslash with nothing to escape.
        if (++i >= text.size()) return std::nullopt;
        if (text[i] == '"' || text[i] == '\\') {
            out += text[i];
        } else if (text[i] == 'x' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
                   hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(16 * hex_value(text[i + 1]) + hex_value(text[i + 2]));
            // Steps over the two digits; the loop's own increment then passes the x's last digit.
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::string scenario_to_text(const Bytes& file) {
    // A short file is filled up with zeros so that the decoder and the fixed offsets below find
    // every field. The size line at the end records the real length. A longer file keeps its extra
    // bytes for the tail lines.
    Bytes whole(std::max(file.size(), formats::kScenarioFileSize), std::byte{0});
    std::copy(file.begin(), file.end(), whole.begin());
    formats::Scenario scenario = formats::decode_scenario(whole);
    const formats::ScenarioHeader& h = scenario.header;
    std::string out = std::string(kFirstLine) + "\n";
    out += "description " + quoted(formats::text_of(h.description)) + "\n";
    out += "level " + std::to_string(h.level) + "\n";
    out += "block-type " + std::to_string(h.block_type) + "\n";
    out += "reserved " + std::to_string(h.reserved) + "\n";
    out += "sound " + std::to_string(h.sound) + "\n";
    out += "palette " + quoted(formats::text_of(h.palette_name)) + "\n";
    out += "pit\n";
    std::string cells;
    for (int r = 0; r < formats::kPitRows; ++r) {
        for (int c = 0; c < formats::kPitColumns; ++c) {
            int16_t value = scenario.grid[r][c];
            out += cell_char(value);
            // Cell lines are held back until the pit is complete, because the reader expects the
            // pit rows on consecutive lines.
            if (cell_char(value) == '*')
                cells += "cell " + std::to_string(r) + " " + std::to_string(c) + " " + std::to_string(value) + "\n";
        }
        out += "\n";
    }
    out += cells;
    std::span<const std::byte> filler(whole.data() + formats::kFillerOffset, formats::kFillerSize);
    if (std::any_of(filler.begin(), filler.end(), [](std::byte b) { return b != std::byte{0}; }))
        out += "filler " + hex_of(filler) + "\n";
    for (int row = 0; row < formats::kScoreRows; ++row) {
        std::span<const std::byte> bytes(whole.data() + formats::kScoreRowsOffset + formats::kScoreRowSize * row,
                                         formats::kScoreRowSize);
        out += "score " + std::to_string(row + 1) + " " + quoted(as_chars(bytes)) + "\n";
    }
    // Does not run unless the file is longer than a scenario. A file of 1132 bytes has 40 to spare
    // and gets two lines, one of 32 bytes and one of 8.
    for (std::size_t at = formats::kScenarioFileSize; at < whole.size(); at += kTailBytesPerLine)
        out += "tail " + hex_of(std::span(whole).subspan(at, std::min(kTailBytesPerLine, whole.size() - at))) + "\n";
    // Asks the original file, since the padded copy is never shorter than full size.
    if (file.size() < formats::kScenarioFileSize) out += "size " + std::to_string(file.size()) + "\n";
    return out;
}

namespace {

// What the lines of a text form say, gathered before the bytes are built.
struct TextForm {
    // take_line fills the header as lines arrive; the grid waits for build_grid.
    formats::Scenario scenario;
    std::vector<std::string> pit_rows;
    // Keyed by row and column. Kept apart from the grid because cell lines may stand before or
    // after the pit.
    std::map<std::pair<int, int>, int16_t> cells;
    std::optional<Bytes> filler;
    // Keyed by the row number as written, 1 to 5. A row without a line is absent here, and
    // bytes_of then leaves the encoded bytes as they are.
    std::map<int, std::string> scores;
    Bytes tail;
    std::optional<std::size_t> size;
    // Serves two checks: a key that may not repeat, and the required keys at the end.
    std::map<std::string, int> seen;  // key → line number
    std::vector<std::string> warnings;
};

// The number counts from 1. The key runs to the first space and the rest is everything after it,
// empty when there is no space.
struct Line {
    std::size_t number;
    std::string key;
    std::string rest;
};

std::string at_line(std::size_t number, const std::string& message) {
    return "line " + std::to_string(number) + ": " + message;
}

// The range passed to parse_number is exactly that of int16_t, so the cast cannot change the
// value.
std::optional<int16_t> int16_of(const std::string& text) {
    auto value = parse_number(text, -32768, 32767);
    if (!value) return std::nullopt;
    return static_cast<int16_t>(*value);
}

// One "key value" line into the form; an error message or empty.
std::string take_line(const Line& line, TextForm& form) {
    formats::ScenarioHeader& h = form.scenario.header;
    auto number_into = [&](int16_t& field) -> std::string {
        auto value = int16_of(line.rest);
        if (!value) return "expected a whole number from -32768 to 32767";
        field = *value;
        return "";
    };
    auto text_into = [&](auto& field, bool cut_when_longer) -> std::string {
        auto text = unquoted(line.rest);
        if (!text) return "expected a text in double quotes";
        // Sizes are compared after unquoting, so an escape such as \x1f counts as one byte.
        if (text->size() > field.size()) {
            if (!cut_when_longer)
                return "the text has " + std::to_string(text->size()) + " bytes, the field " +
                       std::to_string(field.size());
            form.warnings.push_back(at_line(line.number, "warning: the description has " +
                                                             std::to_string(text->size()) +
                                                             " characters; only the first 30 are kept"));
        }
        // The field arrives as a reference, which must be removed before tuple_size_v can give the
        // width. One lambda thus serves fields of different widths.
        field = formats::fixed_text<std::tuple_size_v<std::remove_reference_t<decltype(field)>>>(*text);
        return "";
    };
    // The editor cuts a longer description at the field's width.
    if (line.key == "description") return text_into(h.description, true);
    if (line.key == "palette") return text_into(h.palette_name, false);
    if (line.key == "level") {
        // number_into stores the level before the range test reads it. A level outside the range
        // is therefore kept and only warned about.
        std::string problem = number_into(h.level);
        if (problem.empty() && (h.level < 0 || h.level > formats::kHighestLevel))
            form.warnings.push_back(at_line(line.number, "warning: level " + std::to_string(h.level) +
                                                             " is outside 0..9, the levels the editor sets"));
        return problem;
    }
    if (line.key == "block-type") return number_into(h.block_type);
    if (line.key == "reserved") return number_into(h.reserved);
    if (line.key == "sound") return number_into(h.sound);
    if (line.key == "filler") {
        form.filler = bytes_of_hex(line.rest);
        if (!form.filler || form.filler->size() != formats::kFillerSize) return "expected 29 bytes in hex";
        return "";
    }
    if (line.key == "tail") {
        // Each tail line adds to the bytes of those before it, so their order in the text is their
        // order in the file. A line with no digits is refused here because bytes_of_hex accepts
        // it.
        auto bytes = bytes_of_hex(line.rest);
        if (!bytes || bytes->empty()) return "expected bytes in hex";
        form.tail.insert(form.tail.end(), bytes->begin(), bytes->end());
        return "";
    }
    if (line.key == "size") {
        // The upper limit is one below full size: a file of full size or more is written without
        // this line.
        auto value = parse_number(line.rest, 0, static_cast<long>(formats::kScenarioFileSize) - 1);
        if (!value) return "expected a size from 0 to 1091 (a shorter file)";
        form.size = static_cast<std::size_t>(*value);
        return "";
    }
    return "unknown line \"" + line.key + "\"";
}

// Splits the rest into a row number and a quoted text. The missing space is tested separately,
// because a lone number would still parse as a row. The text must fill the row exactly, since
// bytes_of copies it over the row as it is.
std::string take_score(const Line& line, TextForm& form) {
    std::size_t space = line.rest.find(' ');
    auto row = parse_number(line.rest.substr(0, space), 1, formats::kScoreRows);
    if (!row || space == std::string::npos) return "expected \"score N\" with N from 1 to 5, then a text";
    if (form.scores.count(static_cast<int>(*row))) return "score row " + std::to_string(*row) + " given twice";
    auto text = unquoted(line.rest.substr(space + 1));
    if (!text || text->size() != formats::kScoreRowSize) return "expected a text of exactly 39 bytes in double quotes";
    form.scores[static_cast<int>(*row)] = *text;
    return "";
}

std::string take_cell(const Line& line, TextForm& form) {
    int parts[3];
    std::string rest = line.rest;
    for (int i = 0; i < 3; ++i) {
        std::size_t space = rest.find(' ');
        auto value = parse_number(rest.substr(0, space),
                                  i == 0   ? 0
                                  : i == 1 ? 0
                                           : -32768,
                                  i == 0   ? formats::kPitRows - 1
                                  : i == 1 ? formats::kPitColumns - 1
                                           : 32767);
        // A space must follow the first two numbers and must not follow the third. "5 3 -7"
        // passes; "5 3" fails at the second number for lack of a space, and "5 3 7 9" fails at the
        // third because one is found.
        if (!value || (i < 2) == (space == std::string::npos))
            return "expected \"cell ROW COLUMN VALUE\" with row 0..26 and column 0..14";
        parts[i] = static_cast<int>(*value);
        rest = space == std::string::npos ? "" : rest.substr(space + 1);
    }
    auto at = std::make_pair(parts[0], parts[1]);
    if (form.cells.count(at)) return "cell given twice";
    form.cells[at] = static_cast<int16_t>(parts[2]);
    return "";
}

// The pit rows into the grid with the cell lines; an error or empty.
std::string build_grid(TextForm& form, std::size_t pit_line) {
    // Stars and cell lines must match one to one: a star without a cell line is an error, and so
    // is a cell line at a place that shows another character. The caller has already made sure
    // that there are 27 rows of 15 characters, so indexing needs no checks. Row r stands r + 1
    // lines below the pit line.
    for (int r = 0; r < formats::kPitRows; ++r) {
        for (int c = 0; c < formats::kPitColumns; ++c) {
            char ch = form.pit_rows[r][c];
            auto cell = form.cells.find({r, c});
            if (ch == '*') {
                if (cell == form.cells.end())
                    return at_line(pit_line + 1 + r, "'*' at column " + std::to_string(c) + " needs a line \"cell " +
                                                         std::to_string(r) + " " + std::to_string(c) + " VALUE\"");
                form.scenario.grid[r][c] = cell->second;
                continue;
            }
            if (cell != form.cells.end())
                return "a cell line gives row " + std::to_string(r) + " column " + std::to_string(c) +
                       ", which the pit does not show as '*'";
            auto value = cell_value(ch);
            if (!value) return at_line(pit_line + 1 + r, std::string("'") + ch + "' is not a cell character");
            form.scenario.grid[r][c] = *value;
        }
    }
    return "";
}

// Values the game may rely on but the editor never makes: a cell of the
// visible pit that is neither empty nor a block, and a row of ten blocks.
void warn_about_pit(TextForm& form, std::size_t pit_line) {
    // Needs the grid finished by build_grid. It changes no value and only adds warnings.
    const formats::PitGrid& grid = form.scenario.grid;
    for (int r = formats::kDrawnTopRow; r <= formats::kBottomRow; ++r) {
        std::size_t line = pit_line + 1 + static_cast<std::size_t>(r);
        int blocks = 0;
        for (int c = formats::kLeftColumn; c <= formats::kRightColumn; ++c) {
            int16_t value = grid[r][c];
            // Counts every cell that is not empty, whatever its value, so one odd value can bring
            // its own warning and also help to fill the row.
            blocks += value != formats::kEmptyCell;
            if (value != formats::kEmptyCell && value != formats::kBlockCell)
                form.warnings.push_back(at_line(line, "warning: row " + std::to_string(r) + " column " +
                                                          std::to_string(c) + " holds " + std::to_string(value) +
                                                          ", neither empty (0) nor a block (3); the editor shows "
                                                          "it as a block"));
        }
        // Rows above kTopRow are checked for odd values but not for being full.
        if (blocks > formats::kMostBlocksPerRow && r >= formats::kTopRow)
            form.warnings.push_back(at_line(
                line, "warning: row " + std::to_string(r) + " holds 10 blocks; the editor makes at most 9 a row"));
    }
}

// The order matters. The encoded scenario gives the fixed part, the filler and score rows
// overwrite their places in it, and the tail goes on behind it. The size comes last and can only
// shorten, as it is below full size and never occurs together with a tail.
Bytes bytes_of(const TextForm& form) {
    formats::ScenarioBytes encoded = formats::encode_scenario(form.scenario);
    Bytes out(encoded.begin(), encoded.end());
    if (form.filler) std::copy(form.filler->begin(), form.filler->end(), out.begin() + formats::kFillerOffset);
    // Rows count from 1 in the text and from 0 in the file: row 3 starts 2 * 39 = 78 bytes after
    // the first.
    for (const auto& [row, text] : form.scores)
        std::transform(text.begin(), text.end(),
                       out.begin() + formats::kScoreRowsOffset + formats::kScoreRowSize * (row - 1),
                       [](char c) { return static_cast<std::byte>(c); });
    out.insert(out.end(), form.tail.begin(), form.tail.end());
    if (form.size) out.resize(*form.size);
    return out;
}

}  // namespace

namespace {

// A line without the spaces and tabs that end it.
std::string without_trailing_blanks(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return std::string(line);
}

// Looks only at the first character, so a mark after leading spaces does not make a comment.
bool is_comment_or_blank(const std::string& line) { return line.empty() || line[0] == '#' || line[0] == ';'; }

}  // namespace

// Reads line by line, then checks the required keys, builds the grid and encodes. On success
// `error` is left empty and the caller's warnings are replaced, not added to; on failure the
// warnings are not touched.
std::optional<Bytes> scenario_from_text(const std::string& text, std::string& error,
                                        std::vector<std::string>* warnings) {
    std::vector<std::string> lines;
    // Trimming cannot harm a quoted text, whose own final spaces stand before the closing quote.
    for (std::string_view view : split_lines(text)) lines.push_back(without_trailing_blanks(view));
    TextForm form;
    std::size_t pit_line = 0;
    bool started = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& raw = lines[i];
        if (is_comment_or_blank(raw)) continue;
        if (!started) {
            if (raw != kFirstLine) {
                error = at_line(i + 1, "expected \"" + std::string(kFirstLine) + "\" (not a scenario text form)");
                return std::nullopt;
            }
            started = true;
            continue;
        }
        std::size_t space = raw.find(' ');
        Line line{i + 1, raw.substr(0, space), space == std::string::npos ? "" : raw.substr(space + 1)};
        // These keys may repeat. take_score and take_cell refuse a second line for the same place
        // themselves, and tail lines add up.
        bool repeatable = line.key == "cell" || line.key == "score" || line.key == "tail";
        if (!repeatable && form.seen.count(line.key)) {
            error = at_line(line.number, "\"" + line.key + "\" given twice");
            return std::nullopt;
        }
        form.seen[line.key] = static_cast<int>(line.number);
        std::string problem;
        if (line.key == "pit") {
            pit_line = line.number;
            // Consumes the rows here, past the comment test, because a row may begin with '#', the
            // block character. With the pit line at index 9 the rows are 10 to 36; i ends on 36
            // and the outer loop goes on with 37. Comments and blank lines are therefore not
            // allowed between rows.
            for (int r = 0; r < formats::kPitRows; ++r, ++i) {
                if (i + 1 >= lines.size() || lines[i + 1].size() != formats::kPitColumns) {
                    error = at_line(i + 2, "expected pit row " + std::to_string(r) + ": 15 cell characters");
                    return std::nullopt;
                }
                form.pit_rows.push_back(lines[i + 1]);
            }
        } else if (line.key == "score") {
            problem = take_score(line, form);
        } else if (line.key == "cell") {
            problem = take_cell(line, form);
        } else {
            problem = take_line(line, form);
        }
        if (!problem.empty()) {
            error = at_line(line.number, problem);
            return std::nullopt;
        }
    }
    // Cell, filler, score, tail and size lines may be left out. A text with nothing but comments
    // and blanks also fails here, with its own message.
    for (const char* key : {"description", "level", "block-type", "reserved", "sound", "palette", "pit"}) {
        if (!form.seen.count(key)) {
            error = started ? std::string("the line \"") + key + "\" is missing" : "empty: not a scenario text form";
            return std::nullopt;
        }
    }
    // Checked after all lines, as the two may come in either order. Cutting to the size would
    // throw the tail away.
    if (form.size && !form.tail.empty()) {
        error = "a shorter file (\"size\") cannot have a tail";
        return std::nullopt;
    }
    error = build_grid(form, pit_line);
    if (!error.empty()) return std::nullopt;
    warn_about_pit(form, pit_line);
    // Moving the warnings out is fine before the last step, since bytes_of does not read them.
    if (warnings) *warnings = std::move(form.warnings);
    return bytes_of(form);
}

}  // namespace tools
