/*
 * Prints through print_text and checks the three places the text can reach: the log, the screen
 * and standard output. In text modes the characters are read back from the cell array; in mode 13h
 * they are drawn as 8 by 8 pixel cells and read back as pixels. Position and colour are state of
 * the current machine, so each test builds a FakeMachine first and sets them before printing. Each
 * print moves the position on, which later prints and their log lines depend on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/host.h"
#include "platform/pc/pc.h"
#include "tests/platform/pc/fake_host.h"

namespace pc {
namespace {

using testing::FakeMachine;

// Rows count from 1 while the cell array starts at 0, hence row - 1. The width comes from the
// current mode.
std::string row_text(int row) {
    std::string out;
    for (int col = 0; col < text_columns(); ++col)
        out += static_cast<char>(text_cells()[(row - 1) * text_columns() + col].ch);
    return out;
}

TEST(TextOutput, EveryPrintIsLoggedWithItsPlaceColourAndEscapes) {
    FakeMachine machine;
    set_text_position(3, 5);
    set_text_colour(14);
    print_text("say \"hi\" \\ ok", false);
    // The explicit length keeps the zero byte, which would otherwise end the string after one
    // character.
    print_text(std::string("a\0b", 3), true);
    print_text("", true);
    // The first text has 13 characters, so the second starts at column 5 + 13 = 18. Its line end
    // moves the third to row 4, column 1; an empty text is still logged.
    EXPECT_EQ(machine.log_lines(), (std::vector<std::string>{
                                       "print 3 5 14 \"say \\\"hi\\\" \\\\ ok\"",
                                       "print 3 18 14 \"a\\0b\" nl",
                                       "print 4 1 14 \"\" nl",
                                   }));
}

TEST(TextOutput, LineEndGoesToColumnOneOfTheNextRowAndLongTextWraps) {
    FakeMachine machine;
    print_text("first", true);
    // 85 characters fill the 80 columns of row 2 and leave five on row 3, where the next print
    // continues.
    print_text(std::string(85, 'x'), false);
    print_text("end", false);
    EXPECT_EQ(row_text(1).substr(0, 6), "first ");
    EXPECT_EQ(row_text(2), std::string(80, 'x'));
    EXPECT_EQ(row_text(3).substr(0, 9), "xxxxxend ");
}

TEST(TextOutput, TheBottomLineScrollsUp) {
    FakeMachine machine;
    for (int i = 1; i <= 26; ++i) print_text("line " + std::to_string(i), true);
    EXPECT_EQ(row_text(1).substr(0, 7), "line 3 ");
    EXPECT_EQ(row_text(24).substr(0, 8), "line 26 ");
    EXPECT_EQ(row_text(25), std::string(80, ' '));
    print_text("bottom", false);
    EXPECT_EQ(machine.log_lines().back(), "print 25 1 7 \"bottom\"");
}

TEST(TextOutput, InMode13hEachCharacterFillsItsCellOnColourZero) {
    FakeMachine machine;
    set_graphics_mode();
    fill_box(0, 0, 319, 199, 9);
    // Row 2, column 3 is the cell with x from 16 to 23 and y from 8 to 15, as (3 - 1) * 8 = 16.
    set_text_position(2, 3);
    set_text_colour(12);
    print_text("A ", false);
    int lit = 0, dark = 0;
    for (int y = 8; y < 16; ++y) {
        for (int x = 16; x < 24; ++x) {
            const int p = read_pixel(x, y);
            EXPECT_TRUE(p == 12 || p == 0) << x << "," << y;
            (p == 12 ? lit : dark) += 1;
        }
        for (int x = 24; x < 32; ++x) EXPECT_EQ(read_pixel(x, y), 0) << "the space wipes its cell";
    }
    EXPECT_GT(lit, 8);
    EXPECT_GT(dark, 8);
    // These four pixels lie just outside the two printed cells and must keep the colour of the
    // box.
    EXPECT_EQ(read_pixel(15, 8), 9);
    EXPECT_EQ(read_pixel(32, 8), 9);
    EXPECT_EQ(read_pixel(16, 7), 9);
    EXPECT_EQ(read_pixel(16, 16), 9);
    EXPECT_EQ(text_columns(), 40);
}

TEST(TextOutput, Mode13hScrollsThePixelsUpOneCellRow) {
    FakeMachine machine;
    set_graphics_mode();
    fill_box(0, 8, 319, 15, 5);  // text row 2
    set_text_position(25, 1);
    // The line end on row 25 forces the scroll, moving the band from y = 8 up to y = 0 and
    // clearing the bottom.
    print_text("x", true);
    EXPECT_EQ(read_pixel(100, 0), 5);
    EXPECT_EQ(read_pixel(100, 8), 0);
    for (int x = 0; x < 320; ++x) ASSERT_EQ(read_pixel(x, 199), 0);
}

TEST(TextOutput, CharactersCoverThePrintableCodes) {
    FakeMachine machine;
    set_graphics_mode();
    set_text_colour(15);
    for (int code = 33; code <= 126; ++code) {
        // The same cell is reused without clearing, since each character overwrites its whole
        // cell.
        set_text_position(1, 1);
        print_text(std::string(1, static_cast<char>(code)), false);
        int lit = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) lit += read_pixel(x, y) == 15;
        }
        EXPECT_GT(lit, 0) << "code " << code << " has no glyph";
    }
}

TEST(TextOutput, TextModesEchoToStandardOutputOneLinePerLineEnd) {
    struct Case {
        bool terminal;
        std::string expected;
    };
    // The zero byte comes out as a space, and d has no line end, so no newline follows it. On a
    // terminal each print gets its own colour code, and the reset comes before the newline.
    for (const Case& c : std::vector<Case>{{false, "ab c\nd"}, {true, "\x1b[93mab c\x1b[0m\n\x1b[93md\x1b[0m"}}) {
        MachineOptions options;
        options.stdout_is_terminal = c.terminal;
        FakeMachine machine(options, true);
        set_text_colour(14);
        ::testing::internal::CaptureStdout();
        print_text(std::string("ab\0c", 4), true);
        print_text("d", false);
        set_graphics_mode();
        print_text("not echoed", true);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected);
    }
}

// Light grey and white are the terminal's own text colour, readable on a
// light background as on a dark one; the other colours keep their codes.
TEST(TextOutput, TerminalColoursLeaveGreyAndWhiteToTheTerminal) {
    const struct {
        int colour;
        // PC colours keep blue in bit 0 and red in bit 2, terminal codes the reverse, so 4 becomes
        // 31 and 1 becomes 34. Bright colours count from 90: 14 becomes 93.
        const char* code;
    } cases[] = {{7, "\x1b[39m"}, {15, "\x1b[1;39m"}, {14, "\x1b[93m"}, {4, "\x1b[31m"}, {1, "\x1b[34m"}};
    for (const auto& c : cases) {
        MachineOptions options;
        options.stdout_is_terminal = true;
        FakeMachine machine(options, true);
        set_text_colour(c.colour);
        ::testing::internal::CaptureStdout();
        print_text("x", true);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string(c.code) + "x\x1b[0m\n") << c.colour;
    }
}

TEST(TextOutput, PositionsOutsideTheScreenFail) {
    // Each case is one step outside rows 1 to 25 or columns 1 to 80, and gets a new machine.
    for (std::pair<int, int> at : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) {
        FakeMachine machine;
        EXPECT_EQ(testing::fatal_error_of(machine, [&] { set_text_position(at.first, at.second); }),
                  "Illegal function call")
            << at.first << "," << at.second;
    }
}

}  // namespace
}  // namespace pc
