// Drawing text with the glyph table: positions, advances, the descender
// drop, Tavorin's "~" line break, and which cells count as lit.
#include "shared/font.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "formats/font_file.h"
#include "platform/pc/host.h"
#include "tests/platform/pc/fake_host.h"
#include "tests/shared/shared_fixture.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Every glyph lights only its top-left drawable pixel (column 1, row 1), so
// each drawn character shows as one pixel at its origin + (1, 1).
void load_dot_font() {
    shared::glyph_table.fill(0);
    for (int code = 0; code < 128; ++code) shared::glyph_cell(code, 1, 1) = 1;
}

Pixels lit_pixels(int colour) {
    Pixels lit;
    const uint8_t* screen = pc::screen_pixels();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (screen[y * 320 + x] == colour) lit.insert({x, y});
    return lit;
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::set_graphics_mode();
        load_dot_font();
        shared_test::use_form(shared_test::Form::Tavorin);
    }
    pc::testing::FakeMachine machine;
};

struct PlaceCase {
    shared_test::Form form;
    const char* text;
    int x, y;
    Pixels expected;
    int returned_y;
};

TEST_F(FontTest, CharactersLandWhereAdvanceDropAndLineBreakPutThem) {
    using shared_test::Form;
    const std::vector<PlaceCase> cases = {
        {Form::Tavorin, "", 5, 5, {}, 5},
        // i advances 2; j hangs 2 lower and advances 5.
        {Form::Kolvane, "ijA", 0, 0, {{1, 1}, {3, 3}, {8, 1}}, 0},
        // The drop is the g's alone.
        {Form::Kolvane, "AgA", 0, 0, {{1, 1}, {7, 3}, {13, 1}}, 0},
        // Upper-case I J L R are ordinary six-pixel characters.
        {Form::Kolvane, "IJLR", 0, 0, {{1, 1}, {7, 1}, {13, 1}, {19, 1}}, 0},
        {Form::Kolvane, ".()'!1r", 0, 0, {{1, 1}, {4, 1}, {7, 1}, {10, 1}, {12, 1}, {14, 1}, {16, 1}}, 0},
        // Tavorin: "~" goes back to x, 10 down, and moves the caller's y.
        {Form::Tavorin, "ab~cd", 10, 20, {{11, 21}, {17, 21}, {11, 31}, {17, 31}}, 30},
        {Form::Tavorin, "a~~b", 10, 20, {{11, 21}, {11, 41}}, 40},
        // Kolvane: "~" is a character like any other.
        {Form::Kolvane, "ab~cd", 10, 20, {{11, 21}, {17, 21}, {23, 21}, {29, 21}, {35, 21}}, 20},
        // Codes above 127 have no glyph and advance 6.
        {Form::Kolvane,
         "\xC8"
         "A",
         0,
         0,
         {{7, 1}},
         0},
        // Clipped at the right edge without error.
        {Form::Kolvane, "AAA", 307, 0, {{308, 1}, {314, 1}}, 0},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.text);
        pc::clear_screen();
        shared_test::use_form(c.form);
        EXPECT_EQ(shared::draw_text(c.x, c.y, c.text, 9), c.returned_y);
        EXPECT_EQ(lit_pixels(9), c.expected);
    }
}

TEST_F(FontTest, OnlyCellsHoldingOneAreLitAndColumnZeroAndRowZeroAreNeverDrawn) {
    shared::glyph_table.fill(0);
    shared::glyph_cell('Z', 1, 1) = 1;
    shared::glyph_cell('Z', 5, 7) = 1;
    shared::glyph_cell('Z', 2, 1) = 2;
    shared::glyph_cell('Z', 3, 1) = -1;
    shared::glyph_cell('Z', 4, 1) = 257;  // low byte 1, still not 1
    shared::glyph_cell('Z', 0, 3) = 1;
    shared::glyph_cell('Z', 3, 0) = 1;
    shared::draw_text(50, 60, "Z", 9);
    EXPECT_EQ(lit_pixels(9), (Pixels{{51, 61}, {55, 67}}));
}

TEST_F(FontTest, RedrawingInAnotherColourTouchesOnlyGlyphPixels) {
    for (int code = 0; code < 128; ++code)
        for (int row = 1; row <= 7; ++row) shared::glyph_cell(code, (code + row) % 5 + 1, row) = 1;
    pc::fill_box(0, 0, 319, 199, 3);
    shared::draw_text(20, 30, "Hello there", 207);
    Pixels glyphs = lit_pixels(207);
    shared::draw_text(20, 30, "Hello there", 204);
    EXPECT_TRUE(lit_pixels(207).empty());
    EXPECT_EQ(lit_pixels(204), glyphs);
    EXPECT_EQ(lit_pixels(3).size(), 320u * 200u - glyphs.size());
}

TEST(FontAdvance, StepTextPositionMovesByTheAdvance) {
    struct Case {
        unsigned char ch;
        int advance;
    };
    const std::vector<Case> cases = {{'i', 2}, {'l', 2}, {'\'', 2}, {'!', 2}, {'1', 2}, {'.', 3}, {'(', 3},
                                     {')', 3}, {'j', 5}, {'r', 5},  {'I', 6}, {'~', 6}, {' ', 6}, {200, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ch);
        EXPECT_EQ(shared::char_advance(c.ch), c.advance);
        int16_t x = 100;
        EXPECT_EQ(shared::step_text_position(c.ch, x, 1), 100 + c.advance);
        EXPECT_EQ(shared::step_text_position(c.ch, x, 0), 100);
        EXPECT_EQ(shared::step_text_position(c.ch, x, 2), 100);
        EXPECT_EQ(x, 100);
    }
}

TEST_F(FontTest, LoadFontClearsTheTableAndReadsTheFileCells) {
    pc::testing::ScratchDir dir;
    formats::GlyphTable table{};
    table[0] = 1;
    table[6143] = -2;
    table[700] = 300;
    std::vector<std::byte> file = formats::encode_font_file(table);
    ASSERT_EQ(file.size(), 12295u);
    shared_test::write_file("DREVIN.FNT", std::string(reinterpret_cast<const char*>(file.data()), file.size()));
    shared::glyph_table.fill(7);
    shared::load_font("drevin.fnt");
    EXPECT_EQ(shared::glyph_table, table);
}

}  // namespace
