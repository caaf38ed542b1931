// The scenario file codec, checked against layouts written out by hand.
#include "formats/scenario.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using formats::Scenario;

// Low byte first. The two bytes are joined as unsigned values and only then made signed, so 0xFE,
// 0xFF comes back as -2.
int16_t int16_at(const formats::ScenarioBytes& bytes, std::size_t at) {
    return static_cast<int16_t>(std::to_integer<uint16_t>(bytes[at]) | (std::to_integer<uint16_t>(bytes[at + 1]) << 8));
}

std::string text_at(const formats::ScenarioBytes& bytes, std::size_t at, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text += static_cast<char>(bytes[at + i]);
    return text;
}

TEST(ScenarioFormat, EncodesGridHeaderFillerAndDefaultScoreRows) {
    Scenario s;
    s.grid[0][0] = 1;
    s.grid[2][5] = 3;
    s.grid[26][14] = -2;
    s.header.description = formats::fixed_text<30>("Hello");
    s.header.level = 7;
    s.header.block_type = 1;
    s.header.reserved = 0x1234;
    s.header.sound = -1;
    s.header.palette_name = formats::fixed_text<20>("drevin.pal");

    const formats::ScenarioBytes bytes = formats::encode_scenario(s);
    EXPECT_EQ(int16_at(bytes, 0), 1);
    // Cells lie row by row, 15 to a row and two bytes each, so row 2, column 5 is at 70. The last
    // cell, row 26, column 14, is at 808, and the header follows at 810.
    EXPECT_EQ(int16_at(bytes, 2 * (15 * 2 + 5)), 3);
    EXPECT_EQ(int16_at(bytes, 808), -2);
    EXPECT_EQ(text_at(bytes, 810, 30), "Hello" + std::string(25, ' '));
    EXPECT_EQ(int16_at(bytes, 840), 7);
    EXPECT_EQ(int16_at(bytes, 842), 1);
    // Reading the two bytes singly pins their order in the file, independently of int16_at.
    EXPECT_EQ(std::to_integer<int>(bytes[844]), 0x34);
    EXPECT_EQ(std::to_integer<int>(bytes[845]), 0x12);
    EXPECT_EQ(int16_at(bytes, 846), -1);
    EXPECT_EQ(text_at(bytes, 848, 20), "drevin.pal          ");
    EXPECT_EQ(text_at(bytes, 868, 29), std::string(29, '\0'));
    // Five score rows of 39 characters each, with no separator or terminator, fill the 195 bytes
    // from 897 up to 1092.
    EXPECT_EQ(text_at(bytes, 897, 195),
              "1. 04/11/94Harold Bexwick    350 350000"
              "2. 04/15/94Megan Orloffe     360 360000"
              "3. 04/25/94Carl Ebbitt       370 370000"
              "4. 04/15/94Yvonne Kollar     380 380000"
              "5. 04/21/94Ol' Rufus         390 390000");
}

TEST(ScenarioFormat, DecodeGivesBackWhatEncodeWrote) {
    Scenario s;
    // Each cell gets a value of its own, from -14 to 2600, so swapped rows and columns or a lost
    // sign would show.
    for (int r = 0; r < formats::kPitRows; ++r)
        for (int c = 0; c < formats::kPitColumns; ++c) s.grid[r][c] = static_cast<int16_t>(r * 100 - c);
    // The space after \x81 ends the hex escape; without it the b of "bytes" would be read as
    // another digit. The byte above 0x7F must come back unchanged.
    s.header.description = formats::fixed_text<30>("~odd \x81 bytes");
    s.header.level = -5;
    s.header.reserved = 77;
    s.header.palette_name = formats::fixed_text<20>("other.pal");

    const Scenario back = formats::decode_scenario(formats::encode_scenario(s));
    EXPECT_EQ(back.grid, s.grid);
    EXPECT_EQ(back.header.description, s.header.description);
    EXPECT_EQ(back.header.level, -5);
    EXPECT_EQ(back.header.reserved, 77);
    EXPECT_EQ(back.header.palette_name, s.header.palette_name);
}

TEST(ScenarioFormat, MissingBytesOfAShortFileReadAsZero) {
    formats::ScenarioBytes full;
    full.fill(std::byte{0x11});
    // Cut inside the grid: the cell at 808 and the whole header are missing.
    const Scenario s = formats::decode_scenario(std::span(full).first(100));
    EXPECT_EQ(s.grid[0][0], 0x1111);
    EXPECT_EQ(s.grid[3][4], 0x1111);  // bytes 98, 99
    EXPECT_EQ(s.grid[3][5], 0);       // byte 100 on
    EXPECT_EQ(s.grid[26][14], 0);
    EXPECT_EQ(s.header.level, 0);
    // The missing text reads as 30 zero bytes, not as the spaces that fixed_text pads with.
    EXPECT_EQ(s.header.description, (formats::fixed_text<30>(std::string(30, '\0'))));
}

TEST(ScenarioFormat, FixedTextFillsWithSpacesOrCuts) {
    EXPECT_EQ(formats::text_of(formats::fixed_text<5>("ab")), "ab   ");
    EXPECT_EQ(formats::text_of(formats::fixed_text<5>("abcdefg")), "abcde");
}

}  // namespace
