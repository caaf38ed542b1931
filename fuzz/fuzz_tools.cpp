// The companion tool's readers: palette imports (every format the tool
// knows, PNG's palette included) and the text forms of scenario and font
// files. A text form must give back the very bytes it was made from,
// whatever they were.
#include "fuzz/fuzz_checks.h"
#include "tools/fnt_text.h"
#include "tools/pal_convert.h"
#include "tools/sen_text.h"

namespace fuzz {

namespace {

// Copies the input into the container the tool's functions take, so the original span stays
// untouched for the comparison.
tools::Bytes as_bytes(Input input) { return tools::Bytes(input.begin(), input.end()); }

}  // namespace

// An empty Failure means the input passed. A refused import passes too, provided the reader filled
// in its reason; an accepted one must then meet each check below.
Failure palette_import(Input input) {
    std::string error;
    const auto imported = tools::import_colours(as_bytes(input), error);
    if (!imported) return error.empty() ? Failure{"an import was refused without a reason"} : Failure{};
    const std::string& f = imported->format;
    if (f != "gpl" && f != "jasc" && f != "act" && f != "paint.net" && f != "hex" && f != "png")
        return "an import of no known format: " + f;
    // Exactly 256 colours pass and 257 fail; the other formats have no limit checked here.
    if ((f == "act" || f == "png") && imported->colours.size() > 256) return "a " + f + " of over 256 colours";
    std::vector<std::string> notes;
    const formats::PaletteTable table = tools::table_from_colours(imported->colours, notes);
    if (const auto bad = tools::out_of_range_entry(table)) return "an imported colour is out of range: " + *bad;
    return {};
}

// Goes from text to bytes, to text and back to bytes. Only the two byte results are compared, so
// the input may be written differently from the text the tool produces.
Failure sen_from_text(Input input) {
    std::string error;
    const auto bytes = tools::scenario_from_text(as_text(input), error);
    if (!bytes) return error.empty() ? Failure{"a scenario text was refused without a reason"} : Failure{};
    const auto again = tools::scenario_from_text(tools::scenario_to_text(*bytes), error);
    if (!again) return "the text of a scenario does not read back: " + error;
    if (*again != *bytes) return "the text of a scenario reads back as other bytes";
    return {};
}

// Takes arbitrary bytes, even none, as a scenario file. No refusal is acceptable here: text made
// from any input must read back.
Failure sen_to_text(Input input) {
    const tools::Bytes file = as_bytes(input);
    std::string error;
    const auto again = tools::scenario_from_text(tools::scenario_to_text(file), error);
    if (!again) return "the text of a scenario file does not read back: " + error;
    if (*again != file) return "the text of a scenario file reads back as other bytes";
    return {};
}

Failure fnt_from_text(Input input) {
    std::string error;
    const auto bytes = tools::font_from_text(as_text(input), error);
    if (!bytes) return error.empty() ? Failure{"a font text was refused without a reason"} : Failure{};
    // Unlike in fnt_to_text, a refusal here is a failure, because these bytes came from the tool's
    // own text reader.
    const auto text = tools::font_to_text(*bytes, error);
    if (!text) return "a font made from text is no font file: " + error;
    const auto again = tools::font_from_text(*text, error);
    if (!again) return "the text of a font does not read back: " + error;
    if (*again != *bytes) return "the text of a font reads back as other bytes";
    return {};
}

Failure fnt_to_text(Input input) {
    const tools::Bytes file = as_bytes(input);
    std::string error;
    const auto text = tools::font_to_text(file, error);
    // Arbitrary bytes need not be a font, so refusing them with a reason passes; once accepted,
    // they must survive the round trip unchanged.
    if (!text) return error.empty() ? Failure{"a font file was refused without a reason"} : Failure{};
    const auto again = tools::font_from_text(*text, error);
    if (!again) return "the text of a font file does not read back: " + error;
    if (*again != file) return "the text of a font file reads back as other bytes";
    return {};
}

}  // namespace fuzz
