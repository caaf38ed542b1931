// Kolvane's start-up: the main screen, the palette it starts with, the
// title screen and the ways the program refuses to start.
#include <algorithm>
#include <string>

#include "tests/kolvane/kolvane_run.h"

namespace kolvane_test {
namespace {

// A palette whose colours are easy to tell apart.
Palette distinct_palette() {
    Palette p{};
    for (int n = 0; n < 145; ++n) p[n] = {n % 64, (3 * n) % 64, (7 * n) % 64};
    p[0] = {5, 6, 7};
    return p;  // 136 is (8, 24, 56)
}

bool any_pixel(const RunResult& r, int x1, int y1, int x2, int y2, int colour) {
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            if (r.pixel(x, y) == colour) return true;
        }
    }
    return false;
}

TEST_F(KolvaneRun, StartupLoadsThePaletteAndDrawsTheMainScreen) {
    const Palette palette = distinct_palette();
    write_file("DREVIN.PAL", palette_file_bytes(palette));
    const RunResult r = run_main("");
    ASSERT_EQ(r.status, 3);
    ASSERT_EQ(r.dump.size(), 64768u);
    EXPECT_TRUE(r.pointer_visible);

    EXPECT_TRUE(r.logged_before("mode 13h", "print 1 1 24 \"DREVIN.PAL\""));
    // Blue, red, green of colour 136, each with its sign place and a space.
    EXPECT_TRUE(r.logged_before("print 1 22 203 \" 56 \" nl", "print 1 14 203 \" 8 \" nl"));
    EXPECT_TRUE(r.logged_before("print 1 14 203 \" 8 \" nl", "print 1 18 203 \" 24 \" nl"));

    for (int n = 0; n <= 144; ++n) EXPECT_EQ(r.reg(n), palette[n]) << "register " << n;
    const Colour interface[9] = {{40, 0, 0},   {0, 40, 0},  {0, 0, 40}, {40, 40, 40}, {30, 30, 30},
                                 {20, 20, 20}, {0, 40, 40}, {20, 0, 0}, {0, 0, 20}};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r.reg(200 + i), interface[i]) << "register " << 200 + i;

    for (int n = 1; n <= 144; ++n) {
        EXPECT_EQ(r.pixel(13 * ((n - 1) % 8) + 5, 13 + 9 * ((n - 1) / 8)), n) << "swatch " << n;
    }
    EXPECT_EQ(r.pixel(12, 13), 0);     // the gap between two swatches
    EXPECT_EQ(r.pixel(90, 153), 203);  // the marker around 136
    EXPECT_EQ(r.pixel(103, 162), 203);

    // Knobs at row 91 - value: red 8, green 24, blue 56.
    const int knob_rows[3] = {83, 67, 35};
    for (int k = 0; k < 3; ++k) {
        const int x = 112 + 30 * k;  // left of the arrows
        EXPECT_EQ(r.pixel(x, knob_rows[k]), 200 + k);
        EXPECT_EQ(r.pixel(x, knob_rows[k] + 1), 200 + k);
        EXPECT_EQ(r.pixel(x, knob_rows[k] - 1), 0);
        EXPECT_EQ(r.pixel(x, knob_rows[k] + 2), 0);
        EXPECT_EQ(r.pixel(x, 20), 200 + k);   // up button
        EXPECT_EQ(r.pixel(x, 105), 200 + k);  // down button
        EXPECT_EQ(r.pixel(x, 27), 204);       // frame row between button and track
    }
    EXPECT_TRUE(any_pixel(r, 278, 0, 310, 9, 200));   // "Menu"
    EXPECT_TRUE(any_pixel(r, 0, 175, 79, 181, 142));  // "Workcol = 136"
    EXPECT_EQ(r.pixel(205, 14), 6);                   // the row of four in the piece preview
    EXPECT_EQ(r.pixel(200, 50), 17);                  // its background
    EXPECT_EQ(r.pixel(150, 114), 125);                // the panel preview's frame

    const std::string record = read_file("Tolmere.dat");
    ASSERT_EQ(record.size(), 84u);
    EXPECT_EQ(record.substr(80), std::string("\x03\x00\x00\x00", 4));
}

TEST_F(KolvaneRun, MissingPaletteIsTakenFromTheHardwareAsSystemPal) {
    remove_file("DREVIN.PAL");
    const RunResult r = run_main(choose(20));  // Save
    ASSERT_EQ(r.status, 3);
    EXPECT_TRUE(r.logged("print 1 1 3 \"System.pal\""));
    EXPECT_FALSE(has_file("DREVIN.PAL"));
    const std::string saved = read_file("SYSTEM.PAL");
    ASSERT_EQ(saved.size(), 876u);
    const Palette palette = palette_from_file_bytes(saved);
    for (int n = 1; n <= 144; ++n) EXPECT_EQ(palette[n], r.reg(n)) << "entry " << n;
}

TEST_F(KolvaneRun, ShortPaletteFileEndsWithBadFileMode) {
    write_file("DREVIN.PAL", palette_file_bytes(distinct_palette()).substr(0, 100));
    const RunResult r = run_main("");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.logged("error Bad file mode"));
}

TEST_F(KolvaneRun, WithoutAMouseTheModeRestoringProgramRunsInItsPlace) {
    const RunResult r = run("key Space", {"--no-mouse"});
    EXPECT_EQ(r.status, 0);
    const char* lines[] = {
        "The mouse was not detected.",
        "This program reqiures that a mouse is present and a  ",
        "mouse driver installed. ",
        "If you have a mouse present and the mouse driver is ",
        "installed , then you may have mouse or driver that  ",
        "is not compatable with this program.",
        "If you are trying to start this program from windows ,",
        "exit windows and start form the dos prompt.",
        "Press any key to quit",
        "                     ",
    };
    auto at = r.log.begin();
    at = std::find(at, r.log.end(), "mode 10h");
    ASSERT_NE(at, r.log.end());
    for (const char* text : lines) {
        const std::string tail = "\"" + std::string(text) + "\" nl";
        at = std::find_if(at, r.log.end(),
                          [&](const std::string& line) { return line.starts_with("print ") && line.ends_with(tail); });
        ASSERT_NE(at, r.log.end()) << text;
    }
    // The PC's own restorer, then the run's end: no mode line, nothing else.
    ASSERT_GE(r.log.size(), 2u);
    EXPECT_EQ(r.log[r.log.size() - 2], "run pellicor.com");
    EXPECT_EQ(r.log.back(), "exit 0");
}

TEST_F(KolvaneRun, MissingSupportFileStopsBeforeTheGraphicsMode) {
    remove_file("pellicor.com");
    const RunResult r = run("");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.logged("mode 13h"));
    auto mentions = [&](const char* text) {
        return std::any_of(r.log.begin(), r.log.end(), [&](const std::string& line) {
            return line.starts_with("print ") && line.find(text) != std::string::npos;
        });
    };
    EXPECT_TRUE(mentions("  Opps......The following support file is missing !"));
    EXPECT_TRUE(mentions("pellicor.com"));
}

struct TitleCase {
    const char* name;
    const char* script;
    int x, y, colour;  // a pixel that shows where the run stands
};

void PrintTo(const TitleCase& row, std::ostream* out) { *out << row.name; }

class TitleScreen : public KolvaneRun, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleScreen, LeavesOnlyByItsButtonOrAKey) {
    const TitleCase& c = GetParam();
    const RunResult r = run(c.script);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.pixel(c.x, c.y), c.colour);
}

// (90, 153) is the marker of the main screen; (0, 199) the first colour bar
// of the title; (151, 121) the ok button's pressed look.
INSTANTIATE_TEST_SUITE_P(Kolvane, TitleScreen,
                         ::testing::Values(TitleCase{"AnyKey", "key a", 90, 153, 203},
                                           TitleCase{"ClickOnOk", "click left 160 127", 90, 153, 203},
                                           TitleCase{"ClickOnTheOutline", "click left 150 127", 0, 199, 64},
                                           TitleCase{"ClickBelowTheButton", "click left 160 135", 0, 199, 64},
                                           TitleCase{"HeldButtonShowsThePressedLook", "move 160 127\ndown left", 151,
                                                     121, 8},
                                           TitleCase{"RightColumnsRepeatTheBars", "", 192, 100, 64}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolvane_test
