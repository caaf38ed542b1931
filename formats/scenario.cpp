/*
 * Builds a scenario's bytes from its pit grid and header, and reads those two back. Encoding
 * starts from a zeroed buffer and places the grid cells, the header block and the score rows at
 * their own offsets. Decoding copies the input into a zeroed buffer of fixed size first, then
 * reads the same offsets. The score rows are written from a built-in table and not read back, so
 * encoding a decoded scenario gives the default scores.
 */
#include "formats/scenario.h"

#include <algorithm>

#include "formats/little_endian.h"

namespace formats {
namespace {

// Widths in characters of a row's five fields, laid end to end with no separator: they start at 0,
// 3, 11, 29 and 33, and the row ends at 39.
constexpr std::array<std::size_t, 5> kScoreFieldWidths = {3, 8, 18, 4, 6};

// The score table as the program holds it: 25 texts, 5 per row.
constexpr std::array<std::string_view, 25> kDefaultScores = {
    "1.", "04/11/94", "Harold Bexwick", "350", "350000", "2.", "04/15/94", "Megan Orloffe", "360", "360000",
    "3.", "04/25/94", "Carl Ebbitt",    "370", "370000", "4.", "04/15/94", "Yvonne Kollar", "380", "380000",
    "5.", "04/21/94", "Ol' Rufus",      "390", "390000",
};

template <std::size_t N>
void put_text(std::span<std::byte> out, std::size_t at, const std::array<char, N>& text) {
    for (std::size_t i = 0; i < N; ++i) out[at + i] = static_cast<std::byte>(text[i]);
}

// Takes exactly N characters as they stand: padding is kept and no terminator is looked for or
// added.
template <std::size_t N>
std::array<char, N> get_text(std::span<const std::byte> in, std::size_t at) {
    std::array<char, N> text;
    for (std::size_t i = 0; i < N; ++i) text[i] = static_cast<char>(in[at + i]);
    return text;
}

}  // namespace

// Rows count from 1; row 0 would index before the table.
ScoreRow default_score_row(int row) {
    ScoreRow out;
    out.fill(std::byte{' '});
    std::size_t at = 0;
    for (std::size_t field = 0; field < kScoreFieldWidths.size(); ++field) {
        // Row 2, field 2 is text 5 * 1 + 2 = 7, "Megan Orloffe".
        const std::string_view text = kDefaultScores[5 * (row - 1) + field];
        const std::size_t width = kScoreFieldWidths[field];
        // A text shorter than its field leaves the blanks filled in above, so "350" in a width of
        // 4 ends with one space; a longer one would be cut at the width.
        for (std::size_t i = 0; i < width && i < text.size(); ++i) out[at + i] = static_cast<std::byte>(text[i]);
        at += width;
    }
    return out;
}

std::array<std::byte, kHeaderSize> encode_header(const ScenarioHeader& header) {
    std::array<std::byte, kHeaderSize> out{};
    put_text(out, kDescriptionAt, header.description);
    put_int16(out, kLevelAt, header.level);
    put_int16(out, kBlockTypeAt, header.block_type);
    put_int16(out, kReservedAt, header.reserved);
    put_int16(out, kSoundAt, header.sound);
    put_text(out, kPaletteNameAt, header.palette_name);
    return out;
}

ScenarioBytes encode_scenario(const Scenario& scenario) {
    ScenarioBytes out{};  // the filler stays 0
    for (int r = 0; r < kPitRows; ++r)
        for (int c = 0; c < kPitColumns; ++c) put_int16(out, cell_offset(r, c), scenario.grid[r][c]);
    const auto header = encode_header(scenario.header);
    std::copy(header.begin(), header.end(), out.begin() + kHeaderOffset);
    for (int row = 1; row <= kScoreRows; ++row) {
        const ScoreRow bytes = default_score_row(row);
        std::copy(bytes.begin(), bytes.end(), out.begin() + kScoreRowsOffset + kScoreRowSize * (row - 1));
    }
    return out;
}

Scenario decode_scenario(std::span<const std::byte> bytes) {
    // A short input reads as zeros past its end, and bytes beyond the read size are ignored, so
    // decoding has no failure result.
    std::array<std::byte, kScenarioReadSize> in{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), in.size()), in.begin());

    Scenario scenario;
    for (int r = 0; r < kPitRows; ++r)
        for (int c = 0; c < kPitColumns; ++c) scenario.grid[r][c] = get_int16(in, cell_offset(r, c));
    ScenarioHeader& header = scenario.header;
    // The field offsets count from the header's start, as encode_header uses them on its own
    // array; here they need the header's place in the file added.
    const std::size_t h = kHeaderOffset;
    header.description = get_text<kDescriptionSize>(in, h + kDescriptionAt);
    header.level = get_int16(in, h + kLevelAt);
    header.block_type = get_int16(in, h + kBlockTypeAt);
    header.reserved = get_int16(in, h + kReservedAt);
    header.sound = get_int16(in, h + kSoundAt);
    header.palette_name = get_text<kPaletteNameSize>(in, h + kPaletteNameAt);
    return scenario;
}

}  // namespace formats
