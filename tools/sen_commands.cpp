// drevin sen: show, check, convert and render scenario files.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "formats/default_palette.h"
#include "formats/palette_file.h"
#include "formats/scenario.h"
#include "tools/batch.h"
#include "tools/commands.h"
#include "tools/file_kind.h"
#include "tools/json.h"
#include "tools/sen_check.h"
#include "tools/sen_render.h"
#include "tools/sen_text.h"
#include "tools/subcommands.h"

namespace tools {

namespace {

// The scenario's bytes, padded with 0 to the full size for reading fields.
struct LoadedScenario {
    // The bytes as read. Their number is the real size, so output about the size or a tail uses
    // this copy.
    Bytes file;
    // Lengthened when the file is short, never cut: a file of 1000 bytes gains 92 zeros, one of
    // 1100 keeps its tail.
    Bytes whole;
    formats::Scenario scenario;
};

// Reads, checks and decodes one scenario. On failure the message has already gone to err, so
// callers just return kExitBadFile without adding their own.
std::optional<LoadedScenario> load_scenario(const std::string& path, std::ostream& err) {
    std::string error;
    auto bytes = read_file(path, kScenarioInput, error);
    if (!bytes) {
        fail(err, shown_name(path) + ": " + error);
        return std::nullopt;
    }
    // An empty string means the right kind; otherwise the text says what is wrong and is printed
    // as it stands.
    if (std::string wrong = wrong_kind(*bytes, FileKind::scenario); !wrong.empty()) {
        fail(err, shown_name(path) + ": " + wrong);
        return std::nullopt;
    }
    LoadedScenario loaded{*bytes, *bytes, formats::decode_scenario(*bytes)};
    // The added elements are value-initialised, that is 0. Without this step the readers of score
    // rows and filler would run past the end of a short file.
    if (loaded.whole.size() < formats::kScenarioFileSize) loaded.whole.resize(formats::kScenarioFileSize);
    return loaded;
}

// Counts rows from 0. The view points into whole, so the LoadedScenario must outlive it, and whole
// must have the full size that load_scenario gives it.
std::string_view row_text(const Bytes& whole, int row) {
    return {reinterpret_cast<const char*>(whole.data()) + formats::kScoreRowsOffset + formats::kScoreRowSize * row,
            formats::kScoreRowSize};
}

std::string json_string(std::string_view bytes) { return json_game_text(bytes); }

// Writes the object by hand, so each list's last item must leave out its comma; the tests on r + 1
// and row + 1 do that. The size is the file's own, while the score rows come from the padded copy.
void show_json(const LoadedScenario& s, std::ostream& out) {
    const formats::ScenarioHeader& h = s.scenario.header;
    out << "{\n  \"size\": " << s.file.size() << ",\n";
    out << "  \"description\": " << json_string(formats::text_of(h.description)) << ",\n";
    out << "  \"level\": " << h.level << ",\n  \"block_type\": " << h.block_type << ",\n";
    out << "  \"reserved\": " << h.reserved << ",\n  \"sound\": " << h.sound << ",\n";
    out << "  \"palette_name\": " << json_string(formats::text_of(h.palette_name)) << ",\n  \"pit\": [\n";
    for (int r = 0; r < formats::kPitRows; ++r) {
        out << "    [";
        for (int c = 0; c < formats::kPitColumns; ++c) out << (c ? ", " : "") << s.scenario.grid[r][c];
        out << (r + 1 < formats::kPitRows ? "],\n" : "]\n");
    }
    out << "  ],\n  \"score_rows\": [\n";
    for (int row = 0; row < formats::kScoreRows; ++row)
        out << "    " << json_string(row_text(s.whole, row)) << (row + 1 < formats::kScoreRows ? ",\n" : "\n");
    out << "  ]\n}\n";
}

// Prints the same fields for reading, adding what the option numbers mean. A size other than 1092
// is explained in the first line, and a tail, if there is one, is counted in the last.
void show_text(const std::string& path, const LoadedScenario& s, std::ostream& out) {
    const formats::ScenarioHeader& h = s.scenario.header;
    out << shown_name(path) << ": scenario, " << s.file.size() << " bytes";
    if (s.file.size() < formats::kScenarioFileSize)
        out << " (too short: a scenario file has 1092; the missing bytes read as 0)";
    if (s.file.size() > formats::kScenarioFileSize)
        out << " (too long: a scenario file has 1092; the editor reads the first 1092, the rest is the tail below)";
    out << "\ndescription: " << quoted(formats::text_of(h.description)) << "\n";
    out << "level:       " << h.level << "\n";
    out << "block type:  " << h.block_type << (h.block_type == 0 ? " (Shade)" : " (Block)") << "\n";
    out << "reserved:    " << h.reserved << "\n";
    out << "sound:       " << h.sound << (h.sound == 0 ? " (On)" : " (Off)") << "\n";
    out << "palette:     " << quoted(formats::text_of(h.palette_name)) << "\n";
    out << "pit (. empty, # block, | wall mark, other values as digits and letters, see below):\n";
    out << "    012345678901234\n";
    std::string others;
    for (int r = 0; r < formats::kPitRows; ++r) {
        char label[8];
        // Four characters, as wide as the blanks before the column digits above, so that the cells
        // line up: row 7 gives "  7 ".
        std::snprintf(label, sizeof label, "%3d ", r);
        out << label;
        for (int c = 0; c < formats::kPitColumns; ++c) {
            int16_t value = s.scenario.grid[r][c];
            out << cell_char(value);
            // The three values with a mark of their own need no note. A letter or * hides the
            // number, so a cell holding 12 is shown as c and listed below with its place.
            if (value != 0 && value != 1 && value != 3)
                others += "  row " + std::to_string(r) + " column " + std::to_string(c) + " holds " +
                          std::to_string(value) + " (shown as '" + cell_char(value) + "')\n";
        }
        out << "\n";
    }
    if (!others.empty()) out << "other cell values:\n" << others;
    out << "score rows:\n";
    for (int row = 0; row < formats::kScoreRows; ++row)
        out << "  " << row + 1 << " " << quoted(row_text(s.whole, row)) << "\n";
    if (s.file.size() > formats::kScenarioFileSize)
        out << "tail: " << s.file.size() - formats::kScenarioFileSize << " bytes past 1092\n";
}

// A wrong number of files is a usage error, kExitTrouble; a file that cannot be loaded gives
// kExitBadFile, its message printed by load_scenario. The path is passed on to show_text for its
// heading, but the JSON output does not name the file.
int sen_show(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 1) return fail(err, "sen show takes one scenario file", kExitTrouble);
    auto loaded = load_scenario(args.positional[0], err);
    if (!loaded) return kExitBadFile;
    if (args.has("--json"))
        show_json(*loaded, out);
    else
        show_text(args.positional[0], *loaded, out);
    return kExitOk;
}

int sen_to_text(const Arguments& args, std::ostream& out, std::ostream& err) {
    int code = kExitOk;
    // batch_jobs pairs each input with its output; when the arguments do not fit, it returns
    // nothing and code holds the exit code to return.
    auto jobs = batch_jobs(args, ".txt", true, "sen to-text takes one or more scenario files", err, code);
    if (!jobs) return code;
    const bool batch = args.value("-d").has_value();
    return run_batch(*jobs, [&](const BatchJob& job) {
        auto loaded = load_scenario(job.input, err);
        if (!loaded) return kExitBadFile;
        // Takes the unpadded bytes, because the text form records a short file's size and a long
        // one's tail; padded bytes would come back from sen from-text as a full-size file.
        std::string text = scenario_to_text(loaded->file), error;
        if (!write_result(job.output, text, args.has("--force"), out, error))
            return fail(err, shown_output(job.output) + ": " + error, kExitBadFile);
        if (batch) progress(args, err, "wrote " + shown_output(job.output));
        return kExitOk;
    });
}

int sen_from_text(const Arguments& args, std::ostream& out, std::ostream& err) {
    int code = kExitOk;
    auto jobs = batch_jobs(args, ".sen", false,
                           "sen from-text takes one text file and -o FILE.sen, or several and -d OUTDIR (see --help)",
                           err, code);
    if (!jobs) return code;
    // Adapts scenario_from_text, which takes a pointer to the warnings, to a callback with a
    // reference, the shape handed to convert_one_text.
    const auto convert = [](const std::string& text, std::string& error, std::vector<std::string>& warnings) {
        return scenario_from_text(text, error, &warnings);
    };
    return run_batch(*jobs, [&](const BatchJob& job) {
        return convert_one_text(job.input, job.output, args, kScenarioTextInput, out, err, convert);
    });
}

// The table to draw with: the built-in one when --palette is absent. An empty result means that a
// named palette failed and that err has the reason; there is no fall back to the built-in colours.
std::optional<formats::PaletteTable> render_palette(const Arguments& args, std::ostream& err) {
    auto path = args.value("--palette");
    if (!path) return formats::default_palette_table();
    std::string error;
    auto bytes = read_file(*path, kPaletteInput, error);
    if (!bytes) {
        fail(err, shown_name(*path) + ": " + error);
        return std::nullopt;
    }
    if (std::string wrong = wrong_kind(*bytes, FileKind::palette); !wrong.empty()) {
        fail(err, "--palette " + shown_name(*path) + ": " + wrong);
        return std::nullopt;
    }
    // Passing the kind check is not enough: a file cut short can still fail to decode, and then
    // the empty table is returned as the failure.
    auto table = formats::decode_palette_file(*bytes);
    if (!table) fail(err, shown_name(*path) + ": not a palette file: it is shorter than its header says");
    return table;
}

int sen_render(const Arguments& args, std::ostream& out, std::ostream& err) {
    // The default goes through the same parser as a given value, so the code below handles one
    // case. 0 and 17 are both refused.
    auto scale = parse_number(args.value("--scale").value_or("1"), 1, 16);
    if (!scale) return fail(err, "--scale takes a whole number from 1 to 16", kExitTrouble);
    int code = kExitOk;
    auto jobs = batch_jobs(args, ".png", false,
                           "sen render takes one scenario file and -o OUT.png, or several and -d OUTDIR", err, code);
    if (!jobs) return code;
    // One palette for every file.
    auto table = render_palette(args, err);
    // Settled before the run, so a bad palette is reported once and no scenario is drawn.
    if (!table) return kExitBadFile;
    return run_batch(*jobs, [&](const BatchJob& job) {
        auto loaded = load_scenario(job.input, err);
        if (!loaded) return kExitBadFile;
        // Drawn at its natural size first, then enlarged; the width and height in the progress
        // message are those after scaling.
        IndexedImage picture = scaled(render_pit(loaded->scenario.grid, *table), static_cast<int>(*scale));
        std::string error;
        Bytes png = encode_png(picture, error);
        if (png.empty()) return fail(err, shown_output(job.output) + ": " + error, kExitBadFile);
        if (!write_result(job.output, png, args.has("--force"), out, error))
            return fail(err, shown_output(job.output) + ": " + error, kExitBadFile);
        if (!is_standard_stream(job.output))
            progress(args, err,
                     "wrote " + shown_output(job.output) + " (" + std::to_string(picture.width) + " x " +
                         std::to_string(picture.height) + ")");
        return kExitOk;
    });
}

// check_files handles the files and the lambda turns one file's bytes into findings. A file of the
// wrong kind is thus a finding at offset 0, where the other commands refuse it as a bad file.
int sen_check(const Arguments& args, std::ostream& out, std::ostream& err) {
    return check_files(args, "sen check takes one or more scenario files", kScenarioInput, out, err,
                       [](const Bytes& file) {
                           // A file of another kind gets one finding, not one for every field.
                           if (std::string wrong = wrong_kind(file, FileKind::scenario); !wrong.empty())
                               return std::vector<Finding>{{0, wrong}};
                           return check_scenario(file);
                       });
}

// One field of the two files that differs, as each shows it.
struct FieldDifference {
    std::string field;   // "level", "score_row_2", ...
    std::string label;   // "level", "score row 2", ...
    std::string a, b;    // as the text shows them
    // Complete JSON values, texts already quoted and escaped and numbers bare, so sen_diff writes
    // them out without adding quotes.
    std::string ja, jb;  // as JSON gives them
};

struct CellDifference {
    int row, column;
    int16_t a, b;
};

// With Shade and Block, 0 gives "0 (Shade)" and 1 gives "1 (Block)". Every other value takes the
// second word too, the number beside it showing which it was.
std::string option_text(int16_t value, const char* zero, const char* other) {
    return std::to_string(value) + " (" + (value == 0 ? zero : other) + ")";
}

// Compares field by field and returns the differences in the order they are printed. Texts and
// numbers go through the two lambdas, which add an entry only when the sides differ, so an empty
// list means no field differs.
std::vector<FieldDifference> field_differences(const LoadedScenario& a, const LoadedScenario& b) {
    std::vector<FieldDifference> found;
    const formats::ScenarioHeader &x = a.scenario.header, &y = b.scenario.header;
    auto text = [&](const std::string& field, const std::string& label, std::string_view p, std::string_view q) {
        if (p != q) found.push_back({field, label, quoted(p), quoted(q), json_game_text(p), json_game_text(q)});
    };
    auto number = [&](const std::string& field, const std::string& label, int16_t p, int16_t q, const char* zero,
                      const char* other) {
        if (p == q) return;
        // A null zero means that the values have no names; zero and other are given together or
        // not at all.
        const std::string tp = zero ? option_text(p, zero, other) : std::to_string(p);
        const std::string tq = zero ? option_text(q, zero, other) : std::to_string(q);
        found.push_back({field, label, tp, tq, std::to_string(p), std::to_string(q)});
    };
    // Missing bytes read as 0, so a file of 1000 bytes can match a full one in every other field.
    // Comparing the sizes keeps such a pair from being called the same.
    if (a.file.size() != b.file.size()) {
        const std::string p = std::to_string(a.file.size()), q = std::to_string(b.file.size());
        found.push_back({"size", "size", p + " bytes", q + " bytes", p, q});
    }
    text("description", "description", formats::text_of(x.description), formats::text_of(y.description));
    number("level", "level", x.level, y.level, nullptr, nullptr);
    number("block_type", "block type", x.block_type, y.block_type, "Shade", "Block");
    number("reserved", "reserved", x.reserved, y.reserved, nullptr, nullptr);
    number("sound", "sound", x.sound, y.sound, "On", "Off");
    text("palette_name", "palette", formats::text_of(x.palette_name), formats::text_of(y.palette_name));
    // Works on the padded copies, so the filler's range exists in a short file too.
    auto bytes_of = [](const Bytes& whole, std::size_t at, std::size_t size) {
        return std::string_view(reinterpret_cast<const char*>(whole.data()) + at, size);
    };
    text("filler", "filler", bytes_of(a.whole, formats::kFillerOffset, formats::kFillerSize),
         bytes_of(b.whole, formats::kFillerOffset, formats::kFillerSize));
    for (int row = 0; row < formats::kScoreRows; ++row)
        text("score_row_" + std::to_string(row + 1), "score row " + std::to_string(row + 1), row_text(a.whole, row),
             row_text(b.whole, row));
    // Taken from file, and empty up to 1092 bytes, so two files without a tail compare equal. A
    // file of 1100 bytes has a tail of 8.
    auto tail = [](const LoadedScenario& s) {
        return s.file.size() > formats::kScenarioFileSize
                   ? std::string_view(reinterpret_cast<const char*>(s.file.data()) + formats::kScenarioFileSize,
                                      s.file.size() - formats::kScenarioFileSize)
                   : std::string_view();
    };
    text("tail", "bytes past 1092", tail(a), tail(b));
    return found;
}

// Compares the stored values rather than their characters, so two different numbers that are both
// shown as * still count. The result runs by row, then by column.
std::vector<CellDifference> cell_differences(const LoadedScenario& a, const LoadedScenario& b) {
    std::vector<CellDifference> found;
    for (int r = 0; r < formats::kPitRows; ++r)
        for (int c = 0; c < formats::kPitColumns; ++c)
            if (a.scenario.grid[r][c] != b.scenario.grid[r][c])
                found.push_back({r, c, a.scenario.grid[r][c], b.scenario.grid[r][c]});
    return found;
}

// The number is needed beside the character because * covers many values: 3 gives "# (3)".
std::string cell_text(int16_t value) { return std::string(1, cell_char(value)) + " (" + std::to_string(value) + ")"; }

// Loads both files, collects the differences and prints them as JSON or text. The exit code is the
// same in both forms: kExitOk for no difference, kExitFindings for any.
int sen_diff(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 2) return fail(err, "sen diff takes two scenario files (see --help)", kExitTrouble);
    const std::string &first = args.positional[0], &second = args.positional[1];
    if (is_standard_stream(first) && is_standard_stream(second))
        return fail(err, "sen diff reads the standard input once: name at least one file", kExitTrouble);
    auto a = load_scenario(first, err);
    if (!a) return kExitBadFile;
    auto b = load_scenario(second, err);
    if (!b) return kExitBadFile;
    const std::vector<FieldDifference> fields = field_differences(*a, *b);
    const std::vector<CellDifference> cells = cell_differences(*a, *b);
    const bool same = fields.empty() && cells.empty();
    if (args.has("--json")) {
        out << "{\n  \"a\": " << json_name(first) << ",\n  \"b\": " << json_name(second)
            << ",\n  \"same\": " << (same ? "true" : "false") << ",\n  \"fields\": [";
        // The separator goes before each item: a newline for the first, a comma and a newline for
        // the rest. An empty list closes at once as [].
        for (std::size_t i = 0; i < fields.size(); ++i)
            out << (i ? ",\n" : "\n") << "    {\"field\": \"" << fields[i].field << "\", \"a\": " << fields[i].ja
                << ", \"b\": " << fields[i].jb << "}";
        out << (fields.empty() ? "],\n" : "\n  ],\n") << "  \"cells\": [";
        for (std::size_t i = 0; i < cells.size(); ++i)
            out << (i ? ",\n" : "\n") << "    {\"row\": " << cells[i].row << ", \"column\": " << cells[i].column
                << ", \"a\": " << cells[i].a << ", \"b\": " << cells[i].b << "}";
        out << (cells.empty() ? "]\n}\n" : "\n  ]\n}\n");
        return same ? kExitOk : kExitFindings;
    }
    if (same) {
        out << "the scenarios are the same\n";
        return kExitOk;
    }
    out << shown_name(first) << " | " << shown_name(second) << "\n";
    for (const FieldDifference& f : fields) out << f.label << ": " << f.a << " | " << f.b << "\n";
    if (!cells.empty()) out << "cells (row column: . empty, # block, | wall mark):\n";
    for (const CellDifference& c : cells) {
        char place[16];
        // Nine characters for rows and columns of up to two digits, within the 16 of place: row 7,
        // column 4 gives "   7  4: ".
        std::snprintf(place, sizeof place, "%4d %2d: ", c.row, c.column);
        out << place << cell_text(c.a) << " | " << cell_text(c.b) << "\n";
    }
    auto count = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    out << count(fields.size(), "field", "fields") << " and " << count(cells.size(), "cell", "cells") << " differ\n";
    return kExitFindings;
}

// Kept apart because both show and check end their help with it.
constexpr const char* kCodePageNote =
    "  Texts are the PC's bytes: in --json a byte above 127 is the character it is in\n"
    "  code page 437, the PC's own (0x82 is \"\\u00e9\", e acute).\n";

// The usage strings must stay above kSenCommands. Objects in one source file are built in the
// order they are defined, and the table takes these strings when it is built.
const std::string kShowUsage = std::string(
                                   "drevin sen show FILE.sen [--json]\n"
                                   "  The header, the pit (. empty, # block, | wall mark, other values as digits and\n"
                                   "  letters) and the score rows. FILE \"-\" is the standard input.\n") +
                               kCodePageNote;

// A raw string, printed just as laid out here: indentation and backslashes included, with no
// escapes. The offsets and sizes in it are typed in, so a change to the text form or the file
// layout has to be repeated here by hand.
const std::string kToTextUsage = R"(drevin sen to-text FILE.sen... [-o OUT.txt | -d OUTDIR] [--force] [--quiet]
  The whole file as plain, diffable text, on the standard output without -o or
  -d; -d OUTDIR writes OUTDIR/NAME.txt for each FILE, naming each on the
  standard error (not with --quiet). sen from-text turns the
  text back into the same bytes. FILE "-" is the standard input.

  The text form, one line each (after the first line the order is free):
    drevin scenario text 1         the first line
    # a comment                    a line starting with # or ; is a comment;
    ; another comment              blank lines and the spaces and tabs that
                                   end a line are skipped too
    description "New Senerio                   "
                                   30 bytes, filled up with spaces; a longer
                                   text is cut to 30 (with a warning)
    level 0                        the options: numbers -32768..32767; the
    block-type 0                   editor sets level 0..9 (others give a
    reserved 0                     warning), block-type 0 Shade or 1 Block,
    sound 0                        sound 0 On or 1 Off
    palette "drevin.pal          " 20 bytes
    pit                            then 27 lines of 15 cells, rows 0..26, no
    |..........|...                comments between them:
    ...                              . empty (0)   # block (3)   | wall mark (1)
                                     2 and 4..9, a..z (10..35), A..Z (36..61)
                                     * any other value, given by a cell line
                                   The editor's pit is rows 2..21, columns
                                   1..10, at most 9 blocks a row; a row of 10
                                   or a visible cell that is neither . nor #
                                   is kept, with a warning.
    cell 7 4 -5                    the value of a * in row 7, column 4
    filler HEX                     bytes 868..896 in hex, when not all 0
    score 1 "1. 04/11/94..."       the score rows 1..5, 39 bytes each
    tail HEX                       bytes past 1092, in hex
    size N                         the size of a file shorter than 1092

  Texts are in double quotes; \" is ", \\ is \, and \xHH is the byte HH
  (in hex), for every byte outside 32..126 (above 127 the character of
  code page 437, the PC's own).
)";

const std::string kCheckUsage =
    std::string(
        "drevin sen check FILE.sen... [--json]\n"
        "  Size, wall marks, cell values, at most nine blocks a row, level 0..9, block type\n"
        "  and sound 0 or 1, a printable description; one line per finding with its byte\n"
        "  offset. Exit 0 clean, 1 findings or a file that cannot be read, 2 bad usage.\n") +
    kCodePageNote;

// The dispatch table: name, help, function, options that take a value, and flags. The functions
// read the fourth column through args.value and the fifth through args.has, so an option has to
// stand in the column that fits its use.
const Subcommand kSenCommands[] = {
    {"show", kShowUsage, sen_show, {}, {"--json"}},
    {"to-text", kToTextUsage, sen_to_text, {"-o", "-d"}, {"--force", "--quiet"}},
    {"from-text",
     "drevin sen from-text TEXT... -o FILE.sen | -d OUTDIR [--force] [--quiet]\n"
     "  The scenario file of a text form made by sen to-text (see drevin sen to-text\n"
     "  --help for the form). TEXT and FILE \"-\" are the standard input and output;\n"
     "  -d OUTDIR writes OUTDIR/NAME.sen for each TEXT, as to-text -d wrote them.\n"
     "  Odd values the game may rely on are kept, each with a warning naming its line.",
     sen_from_text,
     {"-o", "-d"},
     {"--force", "--quiet"}},
    {"render",
     "drevin sen render FILE.sen... [--palette FILE.pal] [--scale N] -o OUT.png|-d OUTDIR [--force] [--quiet]\n"
     "  The pit as the editor draws it, walls and floor included, in the palette's\n"
     "  colours (the built-in DREVIN.PAL without --palette); N from 1 to 16. -d OUTDIR\n"
     "  renders every FILE to OUTDIR/NAME.png in one run; -o - writes the standard output.\n"
     "  Each file written is named on the standard error (not with --quiet).",
     sen_render,
     {"-o", "-d", "--palette", "--scale"},
     {"--force", "--quiet"}},
    {"check", kCheckUsage, sen_check, {}, {"--json"}},
    {"diff",
     "drevin sen diff A.sen B.sen [--json]\n"
     "  What differs between two scenarios: the description, the options (level, block\n"
     "  type, sound), the reserved word and palette name, each cell of the pit by its\n"
     "  row and column, the score rows, the filler and the size. Either file may be \"-\",\n"
     "  the standard input. Exit 0 same, 1 different or a file that cannot be read,\n"
     "  2 bad usage.",
     sen_diff,
     {},
     {"--json"}},
};

}  // namespace

std::span<const Subcommand> sen_converter_commands() { return kSenCommands; }

}  // namespace tools
