// drevin pal: show, check, export, import and compare palette files.
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "shared/formats/image_file.h"
#include "shared/formats/palette_file.h"
#include "tools/commands.h"
#include "tools/pal_convert.h"
#include "tools/subcommands.h"

namespace tools {

namespace {

namespace formats = shared::formats;

constexpr std::size_t kPaletteFileBytes = shared::kPaletteFileSize;  // 876
constexpr int kLengthField = shared::kPaletteLength;                 // 869

// The palette table a file loads into, as the editors load it.
std::optional<shared::PaletteTable> load_palette(const std::string& path, std::ostream& err, int& code) {
    std::string error;
    auto bytes = read_file(path, error);
    if (!bytes) {
        code = fail(err, path + ": cannot read: " + error, kExitTrouble);
        return std::nullopt;
    }
    auto table = formats::decode_palette_file(*bytes);
    if (!table) {
        code = fail(err,
                    path + ": not a palette file: it is shorter than its header says (" +
                        std::to_string(bytes->size()) + " bytes)",
                    kExitTrouble);
        return std::nullopt;
    }
    return table;
}

std::string entry_text(const shared::PaletteEntry& e) {
    char line[64];
    std::snprintf(line, sizeof line, "%3d %3d %3d", e.red, e.green, e.blue);
    return line;
}

int pal_show(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 1) return fail(err, "pal show takes one palette file", kExitTrouble);
    const std::string& path = args.positional[0];
    int code = kExitOk;
    auto table = load_palette(path, err, code);
    if (!table) return code;
    out << path << ": palette of " << kGameColours << " entries (red green blue, 0..63; 8-bit colour)\n";
    bool in_range = !out_of_range_entry(*table);
    for (int n = 0; n < kGameColours; ++n) {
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
    std::vector<Finding> findings;
    auto find = [&](std::size_t offset, const std::string& what) { findings.push_back({offset, what}); };
    if (file.size() < kPaletteFileBytes)
        find(file.size(), "the file ends here after " + std::to_string(file.size()) + " bytes; a palette file has 876");
    if (file.size() > kPaletteFileBytes)
        find(kPaletteFileBytes,
             std::to_string(file.size() - kPaletteFileBytes) + " bytes past the 876 of a palette file");
    if (file.size() >= formats::kImageHeaderSize) {
        auto length = static_cast<uint16_t>(formats::get_int16(file, 5));
        if (length != kLengthField) find(5, "length field is " + std::to_string(length) + ", expected 869");
    }
    constexpr const char* kNames[] = {"red", "green", "blue"};
    for (std::size_t at = formats::kImageHeaderSize; at < file.size() && at < kPaletteFileBytes; at += 2) {
        std::size_t index = (at - formats::kImageHeaderSize) / 2;
        // Entry 144's blue has only its low byte in the file.
        int value = at + 1 < kPaletteFileBytes && at + 1 < file.size() ? formats::get_int16(file, at)
                                                                       : std::to_integer<int>(file[at]);
        if (value < 0 || value > 63)
            find(at, "entry " + std::to_string(index / 3) + " " + kNames[index % 3] + " is " + std::to_string(value) +
                         ", expected 0..63");
    }
    return findings;
}

int pal_check(const Arguments& args, std::ostream& out, std::ostream& err) {
    return check_files(args, "pal check takes one or more palette files", out, err, check_palette_bytes);
}

std::optional<Bytes> exported(const shared::PaletteTable& table, const std::string& format,
                              const std::string& name_from, std::string& error) {
    auto bytes_of = [](const std::string& text) {
        auto view = std::as_bytes(std::span(text));
        return Bytes(view.begin(), view.end());
    };
    if (format == "gpl") return bytes_of(export_gpl(table, std::filesystem::path(name_from).stem().string()));
    if (format == "jasc") return bytes_of(export_jasc(table));
    if (format == "act") return export_act(table);
    if (format == "hex") return bytes_of(export_hex(table));
    if (format == "png") {
        Bytes png = encode_png(palette_swatches(table), error);
        if (png.empty()) return std::nullopt;
        return png;
    }
    error = "no writer for " + format;
    return std::nullopt;
}

int pal_export(const Arguments& args, std::ostream& out, std::ostream& err) {
    auto format = args.value("--to");
    auto output = args.value("-o");
    if (args.positional.size() != 1 || !format || !output)
        return fail(err, "pal export takes one palette file, --to FORMAT and -o OUT", kExitTrouble);
    const std::set<std::string> formats_known = {"gpl", "jasc", "act", "hex", "png"};
    if (!formats_known.count(*format))
        return fail(err, "--to takes gpl, jasc, act, hex or png, not \"" + *format + "\"", kExitTrouble);
    const std::string& path = args.positional[0];
    int code = kExitOk;
    auto table = load_palette(path, err, code);
    if (!table) return code;
    if (auto bad = out_of_range_entry(*table)) return fail(err, path + ": " + *bad + " (see drevin pal check)");
    std::string error;
    auto bytes = exported(*table, *format, path, error);
    if (!bytes) return fail(err, *output + ": " + error);
    if (!write_output(*output, *bytes, args.has("--force"), error)) return fail(err, *output + ": " + error);
    out << "wrote " << *output << " (" << kGameColours << " colours, " << *format << ")\n";
    return kExitOk;
}

int pal_import(const Arguments& args, std::ostream& out, std::ostream& err) {
    auto output = args.value("-o");
    if (args.positional.size() != 1 || !output)
        return fail(err, "pal import takes one colour file and -o OUT.pal", kExitTrouble);
    const std::string& path = args.positional[0];
    std::string error;
    auto bytes = read_file(path, error);
    if (!bytes) return fail(err, path + ": cannot read: " + error, kExitTrouble);
    auto imported = import_colours(*bytes, error);
    if (!imported) return fail(err, path + ": " + error);
    std::vector<std::string> notes;
    shared::PaletteTable table = table_from_colours(imported->colours, notes);
    for (const std::string& note : notes) err << path << ": " << note << "\n";
    if (!write_output(*output, formats::encode_palette_file(table), args.has("--force"), error))
        return fail(err, *output + ": " + error);
    out << "wrote " << *output << " from " << imported->format << " (" << imported->colours.size()
        << " colours read)\n";
    return kExitOk;
}

int pal_diff(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 2) return fail(err, "pal diff takes two palette files", kExitTrouble);
    int code = kExitOk;
    auto a = load_palette(args.positional[0], err, code);
    if (!a) return code;
    auto b = load_palette(args.positional[1], err, code);
    if (!b) return code;
    int differing = 0;
    for (int n = 0; n < kGameColours; ++n) {
        const auto& x = (*a)[n];
        const auto& y = (*b)[n];
        if (x.red == y.red && x.green == y.green && x.blue == y.blue) continue;
        if (differing++ == 0) out << "entry   " << args.positional[0] << " | " << args.positional[1] << "\n";
        out << std::string(n < 10    ? 2
                           : n < 100 ? 1
                                     : 0,
                           ' ')
            << n << ":   " << entry_text(x) << " | " << entry_text(y) << "\n";
    }
    if (differing == 0) {
        out << "the palettes are the same\n";
        return kExitOk;
    }
    out << differing << (differing == 1 ? " entry differs\n" : " entries differ\n");
    return kExitFindings;
}

const Subcommand kPalCommands[] = {
    {"show",
     "drevin pal show FILE.pal\n  Lists entries 0..144: red, green, blue (0..63) and the 8-bit colour.",
     pal_show,
     {},
     {}},
    {"check",
     "drevin pal check FILE.pal...\n"
     "  Checks the size (876), the length field (869) and that every component is 0..63;\n"
     "  one line per finding with its byte offset. Exit 0 clean, 1 findings, 2 unreadable.",
     pal_check,
     {},
     {}},
    {"export",
     "drevin pal export FILE.pal --to gpl|jasc|act|hex|png -o OUT [--force]\n"
     "  Writes the palette for paint programs: GIMP .gpl, JASC-PAL, Adobe .act (772 bytes),\n"
     "  a hex list or a PNG of swatches. Components scale to 8 bits as v*4 + v/16.",
     pal_export,
     {"--to", "-o"},
     {"--force"}},
    {"import",
     "drevin pal import IN -o OUT.pal [--force]\n"
     "  Reads a .gpl, JASC-PAL, .act (768 or 772 bytes) or hex list and writes a palette\n"
     "  file of its first 145 colours (scaled as v/4). Says when there are more or fewer\n"
     "  and which entries lose precision.",
     pal_import,
     {"-o"},
     {"--force"}},
    {"diff",
     "drevin pal diff A.pal B.pal\n  The entries that differ, side by side. Exit 0 same, 1 different, 2 unreadable.",
     pal_diff,
     {},
     {}},
};

}  // namespace

int run_pal(std::span<const std::string> words, std::ostream& out, std::ostream& err) {
    return dispatch("pal", kPalCommands, words, out, err);
}

}  // namespace tools
