// drevin's commands that read a file the user names, run as the command
// line runs them on the input written to a scratch file: sen and pal check
// (with show, which reads the same files) and sen render to the standard
// output. What they say must agree with what the file holds.
#include <sstream>

#include "formats/default_palette.h"
#include "formats/palette_file.h"
#include "formats/scenario.h"
#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_scratch.h"
#include "tools/commands.h"
#include "tools/file_kind.h"
#include "tools/pal_convert.h"
#include "tools/sen_check.h"
#include "tools/sen_render.h"

namespace fuzz {

namespace {

using Group = int (*)(std::span<const std::string>, std::ostream&, std::ostream&);

struct Ran {
    int status = 0;
    std::string out, err;
};

// The command gets string streams in place of the real output and error, so a check can compare
// each of them apart from the status.
Ran run(Group group, const std::vector<std::string>& words) {
    std::ostringstream out, err;
    Ran ran;
    ran.status = group(words, out, err);
    ran.out = out.str();
    ran.err = err.str();
    return ran;
}

tools::Bytes as_bytes(Input input) { return tools::Bytes(input.begin(), input.end()); }

// The path comes back as the text that is then passed to the command, since the checks expect a
// good file to be reported as exactly this path followed by ": ok".
std::string input_file(const char* name, Input input) {
    std::string path = (scratch() / name).string();
    write_input(path, input);
    return path;
}

std::size_t line_count(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Whether the text is UTF-8 with no raw control character but the line end:
// what a JSON reader and a terminal take.
bool clean_utf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the length: 0xC3 >> 5 is 6 for two bytes, 0xE2 >> 4 is 14
        // for three, 0xF0 >> 3 is 30 for four. A continuation byte such as 0x80 fits none of them
        // and gives 0, which is refused.
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut by the end of the text is refused here, which also keeps the loop over
        // its continuation bytes inside the text.
        if (length == 0 || i + length > text.size()) return false;
        if (length == 1 && c < 0x20 && c != '\n') return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
        i += length;
    }
    return true;
}

// What a check command must have said of a file with these findings.
Failure check_agrees(const char* command, const std::string& path, const std::vector<tools::Finding>& findings,
                     const Ran& text, const Ran& json) {
    const std::string name(command);
    // Findings are an ordinary result with status 1, not a crash or a usage error; both the plain
    // and the JSON run must follow this.
    const int expected = findings.empty() ? 0 : 1;
    if (text.status != expected || json.status != expected)
        return name + "'s status " + std::to_string(text.status) + " does not follow its " +
               std::to_string(findings.size()) + " findings";
    // A file without findings prints one exact line, any other one line for each finding. A
    // message with a line end inside it would therefore fail the count.
    if (findings.empty() ? text.out != path + ": ok\n" : line_count(text.out) != findings.size())
        return name + " printed another number of lines than it has findings";
    if (!json.out.starts_with("[") || !json.out.ends_with("]\n") || !clean_utf8(json.out))
        return name + " --json printed no clean array";
    // The two sides are compared as truth values, so this catches an "ok" beside findings as well
    // as a missing "ok" on a file that has none.
    if ((json.out.find("\"ok\": true") != std::string::npos) != findings.empty())
        return name + " --json says ok against its findings";
    return {};
}

// The scenario every palette is rendered with: a block in every other cell.
formats::Scenario block_scenario() {
    formats::Scenario scenario{};
    // Row 1, column 1 has the even sum 2 and stays empty, column 2 has 3 and gets a block. Each of
    // these rows so holds five blocks, within the nine a pit row may have, and both blocks and
    // empty cells show the palette's colours.
    for (int row = 1; row <= 21; ++row)
        for (int column = 1; column <= 10; ++column) scenario.grid[row][column] = (row + column) % 2 ? 3 : 0;
    return scenario;
}

Failure rendered_as(const Ran& ran, const tools::IndexedImage& expected, const char* what) {
    // The status is looked at before the output, so a refused render is reported with the
    // command's own error and not as a broken PNG.
    if (ran.status != 0) return std::string(what) + " was not rendered: " + ran.err;
    std::string error;
    tools::IndexedImage image(0, 0);
    const auto view = std::as_bytes(std::span(ran.out));
    if (!tools::decode_indexed_png(tools::Bytes(view.begin(), view.end()), image, error))
        return std::string(what) + " rendered as no PNG: " + error;
    // The picture is compared after decoding, not as PNG bytes, so the way it was packed does not
    // matter. Size and pixels come before the palette, which tells a wrong drawing from wrong
    // colours.
    if (image.width != expected.width || image.height != expected.height || image.pixels != expected.pixels)
        return std::string(what) + " rendered as another picture than the pit it holds";
    if (image.palette != expected.palette) return std::string(what) + " rendered in other colours";
    return {};
}

}  // namespace

Failure sen_check(Input input) {
    const std::string path = input_file("FUZZ.SEN", input);
    const tools::Bytes file = as_bytes(input);
    const std::string wrong = tools::wrong_kind(file, tools::FileKind::scenario);
    // A file of another kind is expected to give a single finding at offset 0 with the reason, and
    // check_scenario is not run on it.
    const std::vector<tools::Finding> findings =
        wrong.empty() ? tools::check_scenario(file) : std::vector<tools::Finding>{{0, wrong}};
    // In a file shorter than a scenario a finding may point at bytes that are missing, so the
    // limit is the larger of both sizes: 1092 for a file of 10 bytes, 2000 for one of 2000.
    for (const tools::Finding& finding : findings)
        if (finding.offset > std::max(file.size(), formats::kScenarioFileSize))
            return "a finding past the file's end: " + finding.message;
    if (auto failure = check_agrees("sen check", path, findings, run(tools::run_sen, {"check", path}),
                                    run(tools::run_sen, {"check", path, "--json"})))
        return failure;
    const Ran show = run(tools::run_sen, {"show", path});
    const Ran show_json = run(tools::run_sen, {"show", path, "--json"});
    // Showing depends on the file's kind alone: a scenario with findings must still be shown with
    // status 0.
    const int shown = wrong.empty() ? 0 : 1;
    if (show.status != shown || show_json.status != shown) return "sen show's status does not follow the file's kind";
    if (shown == 0 && !clean_utf8(show_json.out)) return "sen show --json printed no clean text";
    return {};
}

Failure pal_check(Input input) {
    const std::string path = input_file("FUZZ.PAL", input);
    const tools::Bytes file = as_bytes(input);
    const Ran text = run(tools::run_pal, {"check", path});
    const Ran json = run(tools::run_pal, {"check", path, "--json"});
    if (text.status != 0 && text.status != 1) return "pal check ended with status " + std::to_string(text.status);
    if (json.status != text.status) return "pal check --json ended otherwise than pal check";
    // The findings are not computed again here; instead the status and the text are held against
    // each other, so 0 goes with the ok line and 1 with anything else.
    if ((text.status == 0) != (text.out == path + ": ok\n")) return "pal check's status does not follow its findings";
    if (!json.out.starts_with("[") || !json.out.ends_with("]\n") || !clean_utf8(json.out))
        return "pal check --json printed no clean array";

    const bool palette = tools::wrong_kind(file, tools::FileKind::palette).empty();
    const auto table = palette ? formats::decode_palette_file(file) : std::nullopt;
    // This holds in one direction: a file that passed must decode, have the exact size and keep
    // its entries in range. A file that failed is not asked for its reason.
    if (text.status == 0 && (!table || file.size() != formats::kPaletteFileSize || tools::out_of_range_entry(*table)))
        return "pal check passed a file that is no whole palette in range";
    const Ran show = run(tools::run_pal, {"show", path});
    const Ran show_json = run(tools::run_pal, {"show", path, "--json"});
    // A palette that decodes is shown even when an entry is out of range, so this follows the
    // table and not the status of the check.
    const int shown = table ? 0 : 1;
    if (show.status != shown || show_json.status != shown) return "pal show's status does not follow the file";
    if (table && !clean_utf8(show_json.out)) return "pal show --json printed no clean text";
    return {};
}

Failure sen_render(Input input) {
    const tools::Bytes file = as_bytes(input);
    // The input as a scenario, in the built-in palette.
    const std::string scenario_path = input_file("FUZZ.SEN", input);
    const Ran pit = run(tools::run_sen, {"render", scenario_path, "-o", "-"});
    if (!tools::wrong_kind(file, tools::FileKind::scenario).empty()) {
        // A refusal must leave the standard output empty, because the picture goes there with "-o
        // -" and a reader would take a message for part of it.
        if (pit.status != 1 || !pit.out.empty() || pit.err.empty()) return "a file of another kind was rendered";
    } else {
        // The expected picture is built by calling the decoder and the renderer directly, so the
        // comparison covers what the command adds: reading the file, choosing the default palette
        // and writing the PNG.
        const tools::IndexedImage expected =
            tools::render_pit(formats::decode_scenario(input).grid, formats::default_palette_table());
        if (auto failure = rendered_as(pit, expected, "a scenario")) return failure;
    }
    // The input as the palette of a scenario, twice the size.
    const std::string palette_path = input_file("FUZZ.PAL", input);
    const formats::Scenario blocks = block_scenario();
    // The scenario is fixed and encoded as a whole file, so in this second render the palette is
    // the one input that varies and a failure points at it.
    const std::string blocks_path = input_file("BLOCKS.SEN", formats::encode_scenario(blocks));
    const Ran coloured =
        run(tools::run_sen, {"render", blocks_path, "--palette", palette_path, "--scale", "2", "-o", "-"});
    const bool palette = tools::wrong_kind(file, tools::FileKind::palette).empty();
    const auto table = palette ? formats::decode_palette_file(file) : std::nullopt;
    if (!table) {
        if (coloured.status != 1 || !coloured.out.empty() || coloured.err.empty())
            return "a render took a palette that is none";
        return {};
    }
    // The expected picture is drawn at its plain size and enlarged afterwards, which puts the
    // --scale option under the same comparison.
    return rendered_as(coloured, tools::scaled(tools::render_pit(blocks.grid, *table), 2), "a palette");
}

}  // namespace fuzz
