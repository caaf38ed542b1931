// drevin pal: show, check, export, import and compare palette files.
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "formats/image_file.h"
#include "formats/palette_file.h"
#include "tools/commands.h"
#include "tools/file_kind.h"
#include "tools/json.h"
#include "tools/pal_convert.h"
#include "tools/subcommands.h"

namespace tools {

namespace {

constexpr std::size_t kPaletteFileBytes = formats::kPaletteFileSize;  // 876
// The file has 145 entries of three two-byte components, which is 870 bytes, but the last high
// byte is absent, leaving 869. The other 7 of the 876 bytes are the header.
constexpr int kLengthField = formats::kPaletteLength;                 // 869

// The palette table a file loads into, as the editors load it.
std::optional<formats::PaletteTable> load_palette(const std::string& path, std::ostream& err, int& code) {
    std::string error;
    auto bytes = read_file(path, kPaletteInput, error);
    // Set before the checks so that each early return below carries it; only the end of the
    // function changes it to kExitOk. Callers return this code as it is, since the message has
    // already been printed.
    code = kExitBadFile;
    if (!bytes) {
        fail(err, shown_name(path) + ": " + error);
        return std::nullopt;
    }
    // wrong_kind gives an empty text when the kind fits. Asking it before decoding lets a file of
    // another kind be named as such instead of being called a short palette.
    if (std::string wrong = wrong_kind(*bytes, FileKind::palette); !wrong.empty()) {
        fail(err, shown_name(path) + ": " + wrong);
        return std::nullopt;
    }
    auto table = formats::decode_palette_file(*bytes);
    if (!table) {
        fail(err, shown_name(path) + ": not a palette file: it is shorter than its header says (" +
                      std::to_string(bytes->size()) + " bytes)");
        return std::nullopt;
    }
    code = kExitOk;
    return table;
}

// The width of three keeps the columns straight for values in range. A component is 16 bits, so
// the longest is "-32768"; three of those with two spaces take 20 characters, well within the
// buffer.
std::string entry_text(const formats::PaletteEntry& e) {
    char line[64];
    std::snprintf(line, sizeof line, "%3d %3d %3d", e.red, e.green, e.blue);
    return line;
}

// Gives the stored components unscaled, such as "[63, 32, 0]", so values outside 0..63 show up as
// they are.
std::string json_entry(const formats::PaletteEntry& e) {
    return "[" + std::to_string(e.red) + ", " + std::to_string(e.green) + ", " + std::to_string(e.blue) + "]";
}

void show_json(const std::string& path, const formats::PaletteTable& table, std::ostream& out) {
    // Decided once for the whole table: a single bad component leaves "hex" out of all 145
    // entries, so a reader of the JSON should look at in_range first.
    bool in_range = !out_of_range_entry(table);
    out << "{\n  \"file\": " << json_name(path) << ",\n  \"in_range\": " << (in_range ? "true" : "false")
        << ",\n  \"entries\": [\n";
    for (int n = 0; n < kGameColours; ++n) {
        out << "    {\"entry\": " << n << ", \"rgb\": " << json_entry(table[n]);
        // Scaling to 8 bits is meaningful only for 0..63. Entry 63 32 0 becomes 255 130 0, written
        // "#ff8200".
        if (in_range) {
            Rgb c = to_8bit(table[n]);
            char hex[16];
            std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.red, c.green, c.blue);
            out << ", \"hex\": \"" << hex << "\"";
        }
        // JSON allows no comma after the last element, so entry 144 closes without one.
        out << (n + 1 < kGameColours ? "},\n" : "}\n");
    }
    out << "  ]\n}\n";
}

// Prints the table as JSON or as a listing. Values out of range are shown and noted but do not
// change the exit code; judging them is left to pal_check.
int pal_show(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 1) return fail(err, "pal show takes one palette file", kExitTrouble);
    const std::string& path = args.positional[0];
    int code = kExitOk;
    auto table = load_palette(path, err, code);
    // load_palette has already told err what was wrong, so only the code is passed on.
    if (!table) return code;
    if (args.has("--json")) {
        show_json(path, *table, out);
        return kExitOk;
    }
    // Without the name the listing depends on the bytes alone, as git's
    // textconv wants: it names a temporary copy of each side.
    if (!args.has("--no-name")) out << shown_name(path) << ": ";
    out << "palette of " << kGameColours << " entries (red green blue, 0..63; 8-bit colour)\n";
    bool in_range = !out_of_range_entry(*table);
    for (int n = 0; n < kGameColours; ++n) {
        // Pads the entry number to three places: 7 gets two spaces, 42 one and 144 none.
        out << std::string(n < 10 ? 2 : n < 100 ? 1 : 0, ' ') << n << ": " << entry_text((*table)[n]);
        if (in_range) {
            Rgb c = to_8bit((*table)[n]);
            char hex[16];
            std::snprintf(hex, sizeof hex, "  #%02x%02x%02x", c.red, c.green, c.blue);
            out << hex;
        }
        out << "\n";
    }
    if (!in_range) out << "(some components are outside 0..63; see drevin pal check)\n";
    return kExitOk;
}

// The findings of one palette file's bytes.
std::vector<Finding> check_palette_bytes(const Bytes& file) {
    // A file of another kind gets one finding, not one for every component.
    if (std::string wrong = wrong_kind(file, FileKind::palette); !wrong.empty()) return {{0, wrong}};
    std::vector<Finding> findings;
    auto find = [&](std::size_t offset, const std::string& what) { findings.push_back({offset, what}); };
    // The finding sits at the offset where the first missing byte would be. The checks below still
    // run on whatever bytes are there.
    if (file.size() < kPaletteFileBytes)
        find(file.size(), "the file ends here after " + std::to_string(file.size()) + " bytes; a palette file has 876");
    // Extra bytes get one finding at offset 876, the first byte too many, and their contents are
    // not looked at.
    if (file.size() > kPaletteFileBytes)
        find(kPaletteFileBytes,
             std::to_string(file.size() - kPaletteFileBytes) + " bytes past the 876 of a palette file");
    // The length field is bytes 5 and 6, so it is read only when the whole header is present.
    if (file.size() >= formats::kImageHeaderSize) {
        // get_int16 is signed; the cast makes a field of FF FF read as 65535 in the message
        // instead of -1.
        auto length = static_cast<uint16_t>(formats::get_int16(file, 5));
        if (length != kLengthField) find(5, "length field is " + std::to_string(length) + ", expected 869");
    }
    constexpr const char* kNames[] = {"red", "green", "blue"};
    // Steps through the components two bytes at a time, stopping at the file's end or at byte 876,
    // whichever comes first.
    for (std::size_t at = formats::kImageHeaderSize; at < file.size() && at < kPaletteFileBytes; at += 2) {
        // Counts components from the end of the header. Offset 19 gives (19 - 7) / 2 = 6, which is
        // entry 2 (6 / 3), red (6 % 3 = 0).
        std::size_t index = (at - formats::kImageHeaderSize) / 2;
        // Entry 144's blue has only its low byte in the file.
        int value = at + 1 < kPaletteFileBytes && at + 1 < file.size() ? formats::get_int16(file, at)
                                                                       : std::to_integer<int>(file[at]);
        // A full component is signed, so it can be below 0. One read from a single byte, either
        // the last of a whole file or one cut in two by a short file, is always 0..255.
        if (value < 0 || value > 63)
            find(at, "entry " + std::to_string(index / 3) + " " + kNames[index % 3] + " is " + std::to_string(value) +
                         ", expected 0..63");
    }
    return findings;
}

// Does not go through load_palette, which would turn a short file away with one message;
// check_palette_bytes gets the raw bytes and can report several findings.
int pal_check(const Arguments& args, std::ostream& out, std::ostream& err) {
    return check_files(args, "pal check takes one or more palette files", kPaletteInput, out, err, check_palette_bytes);
}

// Turns the table into the bytes of one format. When it returns nothing, error holds the reason.
// name_from matters only to gpl, which carries a name inside the file.
std::optional<Bytes> exported(const formats::PaletteTable& table, const std::string& format,
                              const std::string& name_from, std::string& error) {
    // Copies the text into a new byte vector, so the temporary strings passed in below may die
    // right after the call.
    auto bytes_of = [](const std::string& text) {
        auto view = std::as_bytes(std::span(text));
        return Bytes(view.begin(), view.end());
    };
    // The stem drops folder and extension: "pals/GAME.PAL" puts "GAME" in the file's Name line.
    if (format == "gpl") return bytes_of(export_gpl(table, std::filesystem::path(name_from).stem().string()));
    if (format == "jasc") return bytes_of(export_jasc(table));
    if (format == "act") return export_act(table);
    if (format == "hex") return bytes_of(export_hex(table));
    if (format == "paint.net") return bytes_of(export_paint_net(table));
    if (format == "png") {
        Bytes png = encode_png(palette_swatches(table), error);
        // encode_png reports failure as an empty result, which is translated here to this
        // function's own way of failing.
        if (png.empty()) return std::nullopt;
        return png;
    }
    // pal_export lets through only the names in its own list, so this is reached when a format is
    // added there but not here. Keep the two in step.
    error = "no writer for " + format;
    return std::nullopt;
}

// Everything that can fail is done before write_result: the format name, the load, the range check
// and the encoding. A failed export thus never reaches the output file.
int pal_export(const Arguments& args, std::ostream& out, std::ostream& err) {
    auto format = args.value("--to");
    auto output = args.value("-o");
    if (args.positional.size() != 1 || !format || !output)
        return fail(err, "pal export takes one palette file, --to FORMAT and -o OUT", kExitTrouble);
    // Checked before the palette is read, so a mistyped format counts as bad usage and not as a
    // bad file.
    const std::set<std::string> formats_known = {"gpl", "jasc", "act", "paint.net", "hex", "png"};
    if (!formats_known.count(*format))
        return fail(err, "--to takes gpl, jasc, act, paint.net, hex or png, not \"" + terminal_text(*format) + "\"",
                    kExitTrouble);
    const std::string& path = args.positional[0];
    int code = kExitOk;
    auto table = load_palette(path, err, code);
    if (!table) return code;
    // The writers scale each component to 8 bits, which only works for 0..63, so one value outside
    // that range stops the export.
    if (auto bad = out_of_range_entry(*table))
        return fail(err, shown_name(path) + ": " + *bad + " (see drevin pal check)");
    std::string error;
    auto bytes = exported(*table, *format, path, error);
    if (!bytes) return fail(err, shown_output(*output) + ": " + error);
    if (!write_result(*output, *bytes, args.has("--force"), out, error))
        return fail(err, shown_output(*output) + ": " + error);
    if (!is_standard_stream(*output))
        progress(args, err,
                 "wrote " + shown_output(*output) + " (" + std::to_string(kGameColours) + " colours, " + *format + ")");
    return kExitOk;
}

// Reads any known colour format, cuts or fills it to 145 entries and writes a palette file. The
// steps are import_colours, table_from_colours, then encode_palette_file.
int pal_import(const Arguments& args, std::ostream& out, std::ostream& err) {
    auto output = args.value("-o");
    if (args.positional.size() != 1 || !output)
        return fail(err, "pal import takes one colour file and -o OUT.pal", kExitTrouble);
    const std::string& path = args.positional[0];
    std::string error;
    auto bytes = read_file(path, kColourInput, error);
    if (!bytes) return fail(err, shown_name(path) + ": " + error);
    auto imported = import_colours(*bytes, error);
    if (!imported) return fail(err, shown_name(path) + ": " + error);
    std::vector<std::string> notes;
    formats::PaletteTable table = table_from_colours(imported->colours, notes);
    // These notes say which colours were lost, added or changed. They go straight to err rather
    // than through progress, and come before the write, so they appear even if that fails.
    for (const std::string& note : notes) err << shown_name(path) << ": " << note << "\n";
    if (!write_result(*output, formats::encode_palette_file(table), args.has("--force"), out, error))
        return fail(err, shown_output(*output) + ": " + error);
    // The count is of colours read, not written: a 768-byte .act reports 256 although 145 are
    // kept.
    if (!is_standard_stream(*output))
        progress(args, err,
                 "wrote " + shown_output(*output) + " from " + imported->format + " (" +
                     std::to_string(imported->colours.size()) + " colours read)");
    return kExitOk;
}

// Compares the stored 6-bit components, not the scaled colours, so values out of range can be
// compared too. Both output forms exit with kExitFindings when any entry differs.
int pal_diff(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 2) return fail(err, "pal diff takes two palette files", kExitTrouble);
    const std::string &first = args.positional[0], &second = args.positional[1];
    int code = kExitOk;
    auto a = load_palette(first, err, code);
    if (!a) return code;
    // load_palette sets code anew, so the value left by the first file does not matter.
    auto b = load_palette(second, err, code);
    if (!b) return code;
    std::vector<int> differing;
    for (int n = 0; n < kGameColours; ++n) {
        const auto& x = (*a)[n];
        const auto& y = (*b)[n];
        if (x.red != y.red || x.green != y.green || x.blue != y.blue) differing.push_back(n);
    }
    if (args.has("--json")) {
        out << "{\n  \"a\": " << json_name(first) << ",\n  \"b\": " << json_name(second)
            << ",\n  \"same\": " << (differing.empty() ? "true" : "false") << ",\n  \"differences\": [";
        for (std::size_t i = 0; i < differing.size(); ++i) {
            int n = differing[i];
            // The separator goes before each element except the first, so none is left hanging
            // after the last.
            out << (i ? ",\n" : "\n") << "    {\"entry\": " << n << ", \"a\": " << json_entry((*a)[n])
                << ", \"b\": " << json_entry((*b)[n]) << "}";
        }
        // With no differences the list closes on the same line as "[]".
        out << (differing.empty() ? "]\n}\n" : "\n  ]\n}\n");
        return differing.empty() ? kExitOk : kExitFindings;
    }
    if (differing.empty()) {
        out << "the palettes are the same\n";
        return kExitOk;
    }
    out << "entry   " << shown_name(first) << " | " << shown_name(second) << "\n";
    for (int n : differing)
        out << std::string(n < 10    ? 2
                           : n < 100 ? 1
                                     : 0,
                           ' ')
            << n << ":   " << entry_text((*a)[n]) << " | " << entry_text((*b)[n]) << "\n";
    out << differing.size() << (differing.size() == 1 ? " entry differs\n" : " entries differ\n");
    return kExitFindings;
}

// Each row holds the word, its usage text, the function to run, the options that take a value and
// the plain flags. A function can rely only on options listed in its row, so a new option has to
// be added in both places.
const Subcommand kPalCommands[] = {
    {"show",
     "drevin pal show FILE.pal [--json] [--no-name]\n"
     "  Lists entries 0..144: red, green, blue (0..63) and the 8-bit colour. FILE \"-\" is\n"
     "  the standard input. --no-name leaves the file's name out of the first line, for\n"
     "  git's textconv (see drevin(1), GIT).",
     pal_show,
     {},
     {"--json", "--no-name"}},
    {"check",
     "drevin pal check FILE.pal... [--json]\n"
     "  Checks the size (876), the length field (869) and that every component is 0..63;\n"
     "  one line per finding with its byte offset. Exit 0 clean, 1 findings or a file\n"
     "  that cannot be read, 2 bad usage.",
     pal_check,
     {},
     {"--json"}},
    {"export",
     "drevin pal export FILE.pal --to gpl|jasc|act|paint.net|hex|png -o OUT [--force] [--quiet]\n"
     "  Writes the palette for paint programs: GIMP .gpl, JASC-PAL, Adobe .act (772 bytes),\n"
     "  paint.net .txt (AARRGGBB lines, the form pal import reads; paint.net itself shows\n"
     "  the first 96), a hex list or a PNG of swatches. Components scale to 8 bits as\n"
     "  v*4 + v/16.\n"
     "  -o - writes the standard output.",
     pal_export,
     {"--to", "-o"},
     {"--force", "--quiet"}},
    {"import",
     "drevin pal import IN -o OUT.pal [--force] [--quiet]\n"
     "  Reads a .gpl, JASC-PAL, .act (768 or 772 bytes), paint.net .txt (AARRGGBB lines),\n"
     "  hex list or the palette of an indexed PNG, and writes a palette file of its\n"
     "  first 145 colours (scaled as v/4). Says when there are more or fewer, and how\n"
     "  many colours were rounded to 6 bits. IN and OUT \"-\" are the standard streams.",
     pal_import,
     {"-o"},
     {"--force", "--quiet"}},
    {"diff",
     "drevin pal diff A.pal B.pal [--json]\n"
     "  The entries that differ, side by side. Exit 0 same, 1 different or a file that\n"
     "  cannot be read, 2 bad usage.",
     pal_diff,
     {},
     {"--json"}},
};

}  // namespace

// The span points at a static table, so it stays valid for the whole run.
std::span<const Subcommand> pal_converter_commands() { return kPalCommands; }

}  // namespace tools
