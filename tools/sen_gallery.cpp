/*
 * Draws several levels into one PNG contact sheet, each pit above its file name, and adds the
 * gallery command that does so. sen_gallery settles one palette and one font for the whole sheet,
 * loads the levels, and passes them to contact_sheet, which returns an indexed picture to be
 * encoded and written. The picture holds palette indexes, so pits, background and names share one
 * set of colours. Loading must finish without a failure before drawing starts; nothing is written
 * otherwise.
 */
#include "tools/sen_gallery.h"

#include <algorithm>
#include <filesystem>

#include "formats/ascii_case.h"
#include "formats/default_palette.h"
#include "formats/folder_files.h"
#include "formats/font_file.h"
#include "formats/palette_file.h"
#include "support/support_files.h"
#include "tools/file_kind.h"
#include "tools/sen_render.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

constexpr int kMargin = 8;       // around the sheet and between pictures
constexpr int kLabelGap = 3;     // between a picture and its name
constexpr int kLabelHeight = 8;  // the glyphs' rows
// Five drawn columns and a blank one before the next character.
constexpr int kAdvance = 6;      // one character's width
// Registers the pit never draws with (it uses 0..144 and their XOR mixes,
// all below 128): the sheet's background and the names.
constexpr uint8_t kBackground = 254, kInk = 255;

void draw_label(IndexedImage& sheet, const std::string& text, int left, int top, const formats::GlyphTable& font) {
    const int fits = kPitWidth / kAdvance;
    // A name too long for the pit's width loses its end to a ~ that fills the last place, so the
    // label never spreads into the next cell.
    const std::string shown = text.size() > static_cast<std::size_t>(fits) ? text.substr(0, fits - 1) + "~" : text;
    // Centres the name under the pit: 10 characters take 60 pixels, and half of what is left goes
    // before them.
    int x = left + (kPitWidth - static_cast<int>(shown.size()) * kAdvance) / 2;
    for (char c : shown) {
        // The font has 128 codes, so other bytes become ?. Each step in column skips 128 entries
        // and each in row skips 768, six columns of 128: A, which is 65, has column 1 of row 1 at
        // 65 + 128 + 768 = 961.
        const auto code = static_cast<unsigned char>(c) < 128 ? static_cast<unsigned char>(c) : '?';
        // Only a cell holding exactly 1 is lit; column 0 and row 0 are never drawn.
        for (int row = 1; row <= 7; ++row)
            for (int column = 1; column <= 5; ++column)
                if (font[code + 128 * column + 768 * row] == 1) sheet.at(x + column - 1, top + row - 1) = kInk;
        x += kAdvance;
    }
}

}  // namespace

IndexedImage contact_sheet(const std::vector<GalleryLevel>& levels, int columns, const formats::PaletteTable& palette,
                           const formats::GlyphTable& font) {
    const int count = static_cast<int>(levels.size());
    // No more columns than levels, so 3 levels at 5 a row make a sheet 3 wide. The lower bound of
    // 1 keeps the division below valid when there are no levels.
    columns = std::max(1, std::min(columns, count));
    // Rounds up: 7 levels in 5 columns need (7 + 4) / 5 = 2 rows.
    const int rows = (count + columns - 1) / columns;
    // Each cell carries the margin on its right and below; the extra kMargin in the sheet's size
    // is the one at the left and top.
    const int cell_width = kPitWidth + kMargin, cell_height = kPitHeight + kLabelGap + kLabelHeight + kMargin;
    IndexedImage sheet(kMargin + columns * cell_width, kMargin + rows * cell_height, kBackground);
    sheet.palette = editor_colours(palette);
    // Set after the palette's colours are copied in, as these two entries replace whatever it had
    // there and keep the names readable.
    sheet.palette[kBackground] = {48, 48, 48};
    sheet.palette[kInk] = {255, 255, 255};
    for (int i = 0; i < count; ++i) {
        const int left = kMargin + (i % columns) * cell_width, top = kMargin + (i / columns) * cell_height;
        // The pit's indexes are copied unchanged, which works because the sheet's colours come
        // from the same palette.
        const IndexedImage pit = render_pit(levels[static_cast<std::size_t>(i)].grid, palette);
        for (int y = 0; y < pit.height; ++y)
            for (int x = 0; x < pit.width; ++x) sheet.at(left + x, top + y) = pit.at(x, y);
        draw_label(sheet, levels[static_cast<std::size_t>(i)].label, left, top + kPitHeight + kLabelGap, font);
    }
    return sheet;
}

namespace {

// The folder's own file of that name, in any case (DOS names know none):
// the one spelled so, else the first other spelling; empty when none.
std::string folder_file(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    if (fs::is_regular_file(folder / name, ec)) return (folder / name).string();
    std::vector<std::string> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (formats::same_ignoring_case(it->path().filename().string(), name) && it->is_regular_file(ec))
            found.push_back(it->path().string());
    // Directory order is unspecified; sorting makes the same spelling win on each run.
    std::sort(found.begin(), found.end());
    return found.empty() ? "" : found.front();
}

fs::path folder_of(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// A file of the folder as the user named the folder: no "./" before a
// name in the current one.
std::string in_folder(const fs::path& folder, const std::string& found) {
    // The shortened name still opens, being relative to the current folder. Empty stays empty,
    // which sen_gallery takes as no palette found.
    return folder == "." && !found.empty() ? fs::path(found).filename().string() : found;
}

// A game file the sheet is drawn with, read and checked as its kind.
std::optional<Bytes> read_game_file(const std::string& path, const InputKind& kind, FileKind file_kind,
                                    std::ostream& err) {
    std::string error;
    auto bytes = read_file(path, kind, error);
    if (!bytes) {
        fail(err, shown_name(path) + ": " + error);
        return std::nullopt;
    }
    if (std::string wrong = wrong_kind(*bytes, file_kind); !wrong.empty()) {
        fail(err, shown_name(path) + ": " + wrong);
        return std::nullopt;
    }
    return bytes;
}

int sen_gallery(const Arguments& args, std::ostream& out, std::ostream& err) {
    auto output = args.value("-o");
    if (args.positional.empty() || !output)
        return fail(err, "sen gallery takes one or more scenario files and -o SHEET.png (see --help)", kExitTrouble);
    auto columns = parse_number(args.value("--columns").value_or("5"), 1, 64);
    if (!columns) return fail(err, "--columns takes a whole number from 1 to 64", kExitTrouble);
    for (const std::string& path : args.positional)
        if (is_standard_stream(path))
            return fail(err, "sen gallery names each level by its file: give files, not -", kExitTrouble);

    // One palette and one font for the whole sheet: the first file's folder's.
    const fs::path folder = folder_of(args.positional[0]);
    std::string palette_path = args.value("--palette").value_or(in_folder(folder, folder_file(folder, "DREVIN.PAL")));
    formats::PaletteTable palette = formats::default_palette_table();
    // A palette that was named or found but cannot be read ends the command; the built-in one
    // serves when there is none.
    if (!palette_path.empty()) {
        auto bytes = read_game_file(palette_path, kPaletteInput, FileKind::palette, err);
        if (!bytes) return kExitBadFile;
        auto table = formats::decode_palette_file(*bytes);
        if (!table)
            return fail(err, shown_name(palette_path) + ": not a palette file: it is shorter than its header says");
        palette = *table;
    }
    formats::GlyphTable font{};
    const std::string font_path = folder_file(folder, "DREVIN.FNT");
    std::optional<formats::GlyphTable> from_folder;
    if (!font_path.empty()) {
        // Unlike the palette, a folder font that is unreadable, of another kind or undecodable is
        // passed over without a message, and the built-in font takes its place.
        std::string ignored;
        if (auto bytes = read_file(font_path, kFontInput, ignored); bytes && wrong_kind(*bytes, FileKind::font).empty())
            from_folder = formats::decode_font_file(*bytes);
    }
    font = from_folder ? *from_folder : *formats::decode_font_file(support::drevin_font_file());

    std::vector<GalleryLevel> levels;
    int code = kExitOk;
    for (const std::string& path : args.positional) {
        auto bytes = read_game_file(path, kScenarioInput, FileKind::scenario, err);
        if (!bytes) {
            // Goes on to the next file so that one run names each bad level; the test after the
            // loop then stops before anything is drawn.
            code = kExitBadFile;
            continue;
        }
        levels.push_back({fs::path(path).filename().string(), formats::decode_scenario(*bytes).grid});
    }
    if (code != kExitOk)
        return fail(err, shown_output(*output) + ": not written, as a level above cannot be read", code);
    const IndexedImage sheet = contact_sheet(levels, static_cast<int>(*columns), palette, font);
    std::string error;
    const Bytes png = encode_png(sheet, error);
    if (png.empty()) return fail(err, shown_output(*output) + ": " + error);
    if (!write_result(*output, png, args.has("--force"), out, error))
        return fail(err, shown_output(*output) + ": " + error);
    // With the PNG on a standard stream this summary is left out.
    if (!is_standard_stream(*output))
        progress(args, err,
                 "wrote " + shown_output(*output) + " (" + std::to_string(levels.size()) +
                     (levels.size() == 1 ? " level, " : " levels, ") + std::to_string(sheet.width) + " x " +
                     std::to_string(sheet.height) + ", palette " +
                     (palette_path.empty() ? std::string("the built-in DREVIN.PAL") : shown_name(palette_path)) + ")");
    return kExitOk;
}

const Subcommand kGallery[] = {
    {"gallery",
     "drevin sen gallery FILE.sen... -o SHEET.png [--palette FILE.pal] [--columns N] [--force] [--quiet]\n"
     "  A contact sheet of the levels: each pit as sen render draws it, with its file's\n"
     "  name under it in the folder's DREVIN.FNT (else our own font), N a row (default\n"
     "  5, up to 64). The colours are the palette's: --palette, else the DREVIN.PAL of\n"
     "  the first FILE's folder, in any case, else the built-in one. A level that cannot\n"
     "  be read is named and no sheet is written. -o - writes the standard output.",
     sen_gallery,
     {"-o", "--palette", "--columns"},
     {"--force", "--quiet"}},
};

}  // namespace

std::span<const Subcommand> sen_gallery_commands() { return kGallery; }

}  // namespace tools
