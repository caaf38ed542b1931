// The byte codecs of the three file formats.
#include <algorithm>

#include "formats/font_file.h"
#include "formats/palette_file.h"
#include "formats/scenario.h"
#include "fuzz/fuzz_checks.h"

namespace fuzz {

namespace {

bool same_header(const formats::ScenarioHeader& a, const formats::ScenarioHeader& b) {
    // Field by field, and used only after the grids have been compared, so a scenario counts as
    // unchanged when both checks agree.
    return a.description == b.description && a.level == b.level && a.block_type == b.block_type &&
           a.reserved == b.reserved && a.sound == b.sound && a.palette_name == b.palette_name;
}

// Entries 0..144 as a palette file keeps them: entry 144's blue has only its
// low byte in the file.
bool same_stored_entries(const formats::PaletteTable& a, const formats::PaletteTable& b) {
    for (int i = 0; i < 145; ++i) {
        // Masking keeps a value the file cannot hold from counting as a difference: for entry 144,
        // blues 0x0107 and 0x0007 both give 7 and match, while for entry 143 they differ.
        const bool blue_same = i < 144 ? a[i].blue == b[i].blue : (a[i].blue & 0xFF) == (b[i].blue & 0xFF);
        if (a[i].red != b[i].red || a[i].green != b[i].green || !blue_same) return false;
    }
    return true;
}

}  // namespace

Failure scenario_decode(Input input) {
    const formats::Scenario decoded = formats::decode_scenario(input);
    const formats::ScenarioBytes bytes = formats::encode_scenario(decoded);
    // What Open reads, Save writes back byte for byte.
    const std::size_t shared_bytes = std::min(input.size(), formats::kScenarioReadSize);
    // The shorter length bounds the comparison, so a truncated input is checked only on the bytes
    // it has and an empty one passes here.
    if (!std::equal(input.begin(), input.begin() + shared_bytes, bytes.begin()))
        return "the saved grid and header differ from the bytes read";
    // Decoding the full encoded bytes also covers the part a short input never supplied, which the
    // byte comparison skipped.
    const formats::Scenario again = formats::decode_scenario(bytes);
    if (again.grid != decoded.grid || !same_header(again.header, decoded.header))
        return "a saved scenario reads back differently";
    return {};
}

Failure palette_decode(Input input) {
    formats::PaletteTable start{};
    // Entry 5 starts as {5, -5, 35}, so entries the input leaves alone hold recognisable values
    // instead of zeros.
    for (std::size_t i = 0; i < start.size(); ++i) start[i] = {int16_t(i), int16_t(-int(i)), int16_t(i * 7)};
    const auto decoded = formats::decode_palette_file(input, start);
    // The test works both ways: taking an incomplete file fails, and so does refusing a complete
    // one.
    if (decoded.has_value() != image_file_complete(input))
        return "a palette file was taken or refused against its length field";
    if (!decoded) return {};
    const auto file = formats::encode_palette_file(*decoded);
    if (file.size() != 876) return "a palette file is not 876 bytes";
    // No start table is passed this time, so the comparison is limited to what the file itself
    // stores.
    const auto again = formats::decode_palette_file(file);
    if (!again || !same_stored_entries(*again, *decoded)) return "a saved palette reads back differently";
    return {};
}

Failure font_decode(Input input) {
    const auto decoded = formats::decode_font_file(input);
    if (decoded.has_value() != image_file_complete(input))
        return "a font file was taken or refused against its length field";
    if (!decoded) return {};
    const auto file = formats::encode_font_file(*decoded);
    if (file.size() != formats::kFontFileSize) return "a font file is not 12295 bytes";
    const auto again = formats::decode_font_file(file);
    // Testing again first keeps a refused reread from being dereferenced; unlike the palette, the
    // whole font must match, with no masked value.
    if (!again || *again != *decoded) return "a saved font reads back differently";
    return {};
}

}  // namespace fuzz
