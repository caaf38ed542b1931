// drevin fnt: the font file as a picture and as text art.
#include "formats/font_file.h"
#include "tools/commands.h"
#include "tools/file_kind.h"
#include "tools/fnt_text.h"
#include "tools/subcommands.h"

namespace tools {

namespace {

// The font file's bytes, or nothing after a message (unreadable, or a file
// of another kind).
std::optional<Bytes> read_font(const std::string& path, std::ostream& err) {
    // Success means only that the bytes were read and are not recognised as some other kind. A
    // file of unknown kind also comes back, so the callers must still check that it decodes.
    std::string error;
    auto bytes = read_file(path, kFontInput, error);
    if (!bytes) {
        fail(err, shown_name(path) + ": " + error);
        return std::nullopt;
    }
    if (std::string wrong = wrong_kind(*bytes, FileKind::font); !wrong.empty()) {
        fail(err, shown_name(path) + ": " + wrong);
        return std::nullopt;
    }
    return bytes;
}

// The words are checked before the file is read, and the picture is complete in memory before
// anything is written, so a failure on the way leaves the output alone.
int fnt_render(const Arguments& args, std::ostream& out, std::ostream& err) {
    auto output = args.value("-o");
    if (args.positional.size() != 1 || !output)
        return fail(err, "fnt render takes one font file and -o OUT.png", kExitTrouble);
    // The default goes through the same parser as a given value, so there is one path and one
    // range check.
    auto scale = parse_number(args.value("--scale").value_or("1"), 1, 16);
    if (!scale) return fail(err, "--scale takes a whole number from 1 to 16", kExitTrouble);
    const std::string& path = args.positional[0];
    auto bytes = read_font(path, err);
    // read_font has already told the user why, so only the exit code is left to return.
    if (!bytes) return kExitBadFile;
    auto table = formats::decode_font_file(*bytes);
    if (!table) return fail(err, shown_name(path) + ": not a font file: it is shorter than its header says");
    // Before scaling the sheet is 112 x 72 pixels: 16 boxes of 7 across and 8 boxes of 9 down. The
    // progress line below reports the size after scaling.
    IndexedImage sheet = scaled(font_sheet(*table), static_cast<int>(*scale));
    std::string error;
    Bytes png = encode_png(sheet, error);
    // A real PNG has at least its signature, so empty bytes can only mean failure, with the reason
    // in error.
    if (png.empty()) return fail(err, shown_output(*output) + ": " + error);
    if (!write_result(*output, png, args.has("--force"), out, error))
        return fail(err, shown_output(*output) + ": " + error);
    // The progress line is left out when the picture itself goes to the standard output.
    if (!is_standard_stream(*output))
        progress(args, err,
                 "wrote " + shown_output(*output) + " (" + std::to_string(sheet.width) + " x " +
                     std::to_string(sheet.height) + ")");
    return kExitOk;
}

// Needs no -o: the name falls back to "-", and the text then goes to out. Unlike the other two
// commands it prints no progress line, which is why its row below has no --quiet.
int fnt_to_text(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 1) return fail(err, "fnt to-text takes one font file", kExitTrouble);
    const std::string& path = args.positional[0];
    auto bytes = read_font(path, err);
    if (!bytes) return kExitBadFile;
    std::string error;
    // font_to_text checks the header and length itself, so a file that read_font let through as
    // unknown is still refused here with a reason.
    auto text = font_to_text(*bytes, error);
    if (!text) return fail(err, shown_name(path) + ": " + error);
    if (!write_result(args.value("-o").value_or("-"), *text, args.has("--force"), out, error))
        return fail(err, shown_output(args.value("-o").value_or("-")) + ": " + error);
    return kExitOk;
}

int fnt_from_text(const Arguments& args, std::ostream& out, std::ostream& err) {
    // The shared converter handles the words, the reading and the writing; only the conversion is
    // given here. Its last parameter, a list of strings, stays unnamed because font_from_text has
    // nothing to put in it.
    return convert_text_file(args, "fnt from-text takes one text file and -o FILE.FNT", kFontTextInput, out, err,
                             [](const std::string& text, std::string& error, std::vector<std::string>&) {
                                 return font_from_text(text, error);
                             });
}

// Each row holds the name, the help text, the function, the options that take a value and the
// plain flags. An option that a function looks up must also stand in its row, in the list that
// fits it.
const Subcommand kFntCommands[] = {
    {"render",
     "drevin fnt render FILE.FNT [--scale N] -o OUT.png [--force] [--quiet]\n"
     "  The 128 glyphs, 16 a row, white on black in grey boxes; N from 1 to 16.\n"
     "  FILE \"-\" is the standard input, OUT \"-\" the standard output.",
     fnt_render,
     {"-o", "--scale"},
     {"--force", "--quiet"}},
    {"to-text",
     "drevin fnt to-text FILE.FNT [-o OUT.txt [--force]]\n"
     "  The glyph table as text art (on the standard output without -o); fnt from-text\n"
     "  turns it back into the same bytes.",
     fnt_to_text,
     {"-o"},
     {"--force"}},
    {"from-text",
     "drevin fnt from-text TEXT -o FILE.FNT [--force] [--quiet]\n  The font file of a text form made by fnt to-text.",
     fnt_from_text,
     {"-o"},
     {"--force", "--quiet"}},
};

}  // namespace

// Finding the subcommand in the table is left to dispatch, so adding one means a function and a
// row, with no change here.
int run_fnt(std::span<const std::string> words, std::ostream& out, std::ostream& err) {
    return dispatch("fnt", kFntCommands, words, out, err);
}

}  // namespace tools
