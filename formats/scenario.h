// The scenario ("senerio") file: a flat 1092-byte file of 28 blocks of 39
// bytes, with no signature and no checksum. All integers are signed 16-bit,
// least significant byte first; texts are fixed-width and filled with
// spaces, with no terminator.
//
//   0    810  pit grid: 27 rows x 15 columns, row by row
//   810  58   header: description 30, level, block type, reserved word,
//             sound, palette name 20
//   868  29   filler, all 0
//   897  195  five score rows of 39 bytes (record 24..28 of 39-byte records)
//
// The layout and the pit's rules (its rows and columns, nine blocks a row,
// the wall marks) are this header's: the editor, drevin's checks and the
// codec all take them from here. A pure byte-level codec, free of the
// platform, so other tools can use it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace formats {

constexpr int kPitRows = 27;
constexpr int kPitColumns = 15;

constexpr std::size_t kScenarioFileSize = 1092;
constexpr std::size_t kGridOffset = 0;
constexpr std::size_t kGridSize = 2 * kPitRows * kPitColumns;  // 810
constexpr std::size_t kHeaderOffset = 810;
constexpr std::size_t kHeaderSize = 58;
constexpr std::size_t kFillerOffset = 868;
constexpr std::size_t kFillerSize = 29;
constexpr std::size_t kScoreRowsOffset = 897;
constexpr std::size_t kScoreRowSize = 39;
constexpr int kScoreRows = 5;
// Open reads the grid and the header only.
constexpr std::size_t kScenarioReadSize = kFillerOffset;  // 868

constexpr std::size_t kDescriptionSize = 30;
constexpr std::size_t kPaletteNameSize = 20;

// The header's fields, counted from its start (kHeaderOffset): the
// description, then the four words, then the palette name.
constexpr std::size_t kDescriptionAt = 0;
constexpr std::size_t kLevelAt = 30;
constexpr std::size_t kBlockTypeAt = 32;
constexpr std::size_t kReservedAt = 34;
constexpr std::size_t kSoundAt = 36;
constexpr std::size_t kPaletteNameAt = 38;
constexpr int kHighestLevel = 9;  // the editor's levels are 0..9

using PitGrid = std::array<std::array<int16_t, kPitColumns>, kPitRows>;

// Cell (row, column) is the 16-bit word at this offset of the file.
constexpr std::size_t cell_offset(int row, int column) {
    return kGridOffset + 2 * static_cast<std::size_t>(kPitColumns * row + column);
}

// The pit's cells: empty, a wall mark, a block.
constexpr int16_t kEmptyCell = 0;
constexpr int16_t kWallMark = 1;
constexpr int16_t kBlockCell = 3;

// The editable pit: rows 2..21, columns 1..10, at most nine blocks a row.
// Row 1 above it is drawn too, though the cursor never reaches it.
constexpr int kTopRow = 2;
constexpr int kBottomRow = 21;
constexpr int kLeftColumn = 1;
constexpr int kRightColumn = 10;
constexpr int kDrawnTopRow = 1;
constexpr int kMostBlocksPerRow = 9;

// The wall marks: columns 0 and 11 of rows 0..22, and row 22 (the floor)
// of columns 0..11.
constexpr int kLeftWallColumn = 0;
constexpr int kRightWallColumn = 11;
constexpr int kFloorRow = 22;
constexpr bool is_wall_mark(int row, int column) {
    return ((column == kLeftWallColumn || column == kRightWallColumn) && row <= kFloorRow) ||
           (row == kFloorRow && column <= kRightWallColumn);
}
// Inside the walls and above the floor, where the editor draws blocks.
constexpr bool in_drawn_pit(int row, int column) {
    return row >= kDrawnTopRow && row <= kBottomRow && column >= kLeftColumn && column <= kRightColumn;
}

// A fixed text: the source copied and the rest of the field filled with
// spaces, or the source cut at the field's width.
template <std::size_t N>
std::array<char, N> fixed_text(std::string_view text) {
    std::array<char, N> field;
    field.fill(' ');
    for (std::size_t i = 0; i < N && i < text.size(); ++i) field[i] = text[i];
    return field;
}
template <std::size_t N>
std::string text_of(const std::array<char, N>& field) {
    return std::string(field.begin(), field.end());
}

struct ScenarioHeader {
    std::array<char, kDescriptionSize> description = fixed_text<kDescriptionSize>("");
    int16_t level = 0;
    int16_t block_type = 0;  // 0 "Shade", any other "Block"
    int16_t reserved = 0;    // kept as read, never changed
    int16_t sound = 0;       // 0 "On", any other "Off"
    std::array<char, kPaletteNameSize> palette_name = fixed_text<kPaletteNameSize>("");
};

struct Scenario {
    PitGrid grid{};
    ScenarioHeader header;
};

// The five rows every save writes: place, date, name, first and second
// number, each filled with spaces to its width (3, 8, 18, 4, 6).
using ScoreRow = std::array<std::byte, kScoreRowSize>;
ScoreRow default_score_row(int row);  // row 1..5

using ScenarioBytes = std::array<std::byte, kScenarioFileSize>;
// The whole file: grid, header, the zero filler and the default score rows.
ScenarioBytes encode_scenario(const Scenario& scenario);
std::array<std::byte, kHeaderSize> encode_header(const ScenarioHeader& header);

// The grid and header from the first 868 bytes; bytes missing from a shorter
// input count as 0, bytes past 868 are not looked at. Nothing is checked.
Scenario decode_scenario(std::span<const std::byte> bytes);

}  // namespace formats
