// drevin sen: show, check, convert and render scenario files.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "shared/formats/default_palette.h"
#include "shared/formats/palette_file.h"
#include "shared/formats/scenario.h"
#include "tools/commands.h"
#include "tools/sen_check.h"
#include "tools/sen_render.h"
#include "tools/sen_text.h"
#include "tools/subcommands.h"

namespace tools {

namespace {

// The scenario's bytes, padded with 0 to the full size for reading fields.
struct LoadedScenario {
    Bytes file;
    Bytes whole;
    formats::Scenario scenario;
};

std::optional<LoadedScenario> load_scenario(const std::string& path, std::ostream& err) {
    std::string error;
    auto bytes = read_file(path, error);
    if (!bytes) {
        fail(err, path + ": cannot read: " + error);
        return std::nullopt;
    }
    LoadedScenario loaded{*bytes, *bytes, formats::decode_scenario(*bytes)};
    if (loaded.whole.size() < formats::kScenarioFileSize) loaded.whole.resize(formats::kScenarioFileSize);
    return loaded;
}

std::string_view row_text(const Bytes& whole, int row) {
    return {reinterpret_cast<const char*>(whole.data()) + formats::kScoreRowsOffset + formats::kScoreRowSize * row,
            formats::kScoreRowSize};
}

// JSON reads the bytes as Latin-1 characters.
std::string json_string(std::string_view bytes) { return quoted(bytes, "\\u00"); }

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

void show_text(const std::string& path, const LoadedScenario& s, std::ostream& out) {
    const formats::ScenarioHeader& h = s.scenario.header;
    out << path << ": scenario, " << s.file.size() << " bytes";
    if (s.file.size() != formats::kScenarioFileSize) out << " (a scenario file has 1092; missing bytes read as 0)";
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
        std::snprintf(label, sizeof label, "%3d ", r);
        out << label;
        for (int c = 0; c < formats::kPitColumns; ++c) {
            int16_t value = s.scenario.grid[r][c];
            out << cell_char(value);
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

int sen_show(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 1) return fail(err, "sen show takes one scenario file", kExitTrouble);
    auto loaded = load_scenario(args.positional[0], err);
    if (!loaded) return kExitTrouble;
    if (args.has("--json"))
        show_json(*loaded, out);
    else
        show_text(args.positional[0], *loaded, out);
    return kExitOk;
}

int sen_to_text(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 1) return fail(err, "sen to-text takes one scenario file", kExitTrouble);
    auto loaded = load_scenario(args.positional[0], err);
    if (!loaded) return kExitTrouble;
    std::string text = scenario_to_text(loaded->file);
    auto output = args.value("-o");
    if (!output) {
        out << text;
        return kExitOk;
    }
    std::string error;
    if (!write_output(*output, text, args.has("--force"), error)) return fail(err, *output + ": " + error);
    return kExitOk;
}

int sen_from_text(const Arguments& args, std::ostream& out, std::ostream& err) {
    return convert_text_file(args, "sen from-text takes one text file and -o FILE.sen", out, err, scenario_from_text);
}

std::optional<shared::PaletteTable> render_palette(const Arguments& args, std::ostream& err) {
    auto path = args.value("--palette");
    if (!path) return shared::formats::default_palette_table();
    std::string error;
    auto bytes = read_file(*path, error);
    if (!bytes) {
        fail(err, *path + ": cannot read: " + error);
        return std::nullopt;
    }
    auto table = shared::formats::decode_palette_file(*bytes);
    if (!table) fail(err, *path + ": not a palette file: it is shorter than its header says");
    return table;
}

int sen_render(const Arguments& args, std::ostream& out, std::ostream& err) {
    auto output = args.value("-o");
    if (args.positional.size() != 1 || !output)
        return fail(err, "sen render takes one scenario file and -o OUT.png", kExitTrouble);
    auto scale = parse_number(args.value("--scale").value_or("1"), 1, 16);
    if (!scale) return fail(err, "--scale takes a whole number from 1 to 16", kExitTrouble);
    auto loaded = load_scenario(args.positional[0], err);
    if (!loaded) return kExitTrouble;
    auto table = render_palette(args, err);
    if (!table) return kExitTrouble;
    IndexedImage picture = scaled(render_pit(loaded->scenario.grid, *table), static_cast<int>(*scale));
    std::string error;
    Bytes png = encode_png(picture, error);
    if (png.empty()) return fail(err, *output + ": " + error);
    if (!write_output(*output, png, args.has("--force"), error)) return fail(err, *output + ": " + error);
    out << "wrote " << *output << " (" << picture.width << " x " << picture.height << ")\n";
    return kExitOk;
}

int sen_check(const Arguments& args, std::ostream& out, std::ostream& err) {
    return check_files(args, "sen check takes one or more scenario files", out, err, check_scenario);
}

const Subcommand kSenCommands[] = {
    {"show",
     "drevin sen show FILE.sen [--json]\n"
     "  The header, the pit (. empty, # block, | wall mark, other values as digits and\n"
     "  letters) and the score rows.",
     sen_show,
     {},
     {"--json"}},
    {"to-text",
     "drevin sen to-text FILE.sen [-o OUT.txt [--force]]\n"
     "  The whole file as plain, diffable text (on the standard output without -o);\n"
     "  sen from-text turns it back into the same bytes.",
     sen_to_text,
     {"-o"},
     {"--force"}},
    {"from-text",
     "drevin sen from-text TEXT -o FILE.sen [--force]\n  The scenario file of a text form made by sen to-text.",
     sen_from_text,
     {"-o"},
     {"--force"}},
    {"render",
     "drevin sen render FILE.sen [--palette FILE.pal] [--scale N] -o OUT.png [--force]\n"
     "  The pit as the editor draws it, walls and floor included, in the palette's\n"
     "  colours (the built-in DREVIN.PAL without --palette); N from 1 to 16.",
     sen_render,
     {"-o", "--palette", "--scale"},
     {"--force"}},
    {"check",
     "drevin sen check FILE.sen...\n"
     "  Size, wall marks, cell values, at most nine blocks a row, level 0..9, block type\n"
     "  and sound 0 or 1, a printable description; one line per finding with its byte\n"
     "  offset. Exit 0 clean, 1 findings, 2 unreadable.",
     sen_check,
     {},
     {}},
};

}  // namespace

int run_sen(std::span<const std::string> words, std::ostream& out, std::ostream& err) {
    return dispatch("sen", kSenCommands, words, out, err);
}

}  // namespace tools
