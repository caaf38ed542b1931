// Picking the work colour and editing it with the sliders.
#include <algorithm>
#include <string>

#include "tests/kolvane/kolvane_run.h"

namespace kolvane_test {
namespace {

// Clicks on swatches, previews and sliders, and checks that the marker, the printed numbers, the
// knobs and the colour registers agree afterwards. Tests that need known colours write this
// palette to DREVIN.PAL before the run. The program starts with colour 136 as its work colour, so
// 136 is also the result expected when a click picks nothing. Red is n % 64, which lets the
// printed red number tell the picked colour: 2 prints 2, and 144 prints 16.
Palette start_palette() {
    Palette p{};
    for (int n = 1; n < 145; ++n) p[n] = {n % 64, 10, 20};
    p[136] = {24, 30, 40};
    return p;
}

struct PickCase {
    const char* name;
    int x, y;
    int expected;  // the work colour after the click
};

void PrintTo(const PickCase& row, std::ostream* out) { *out << row.name; }

class Picking : public KolvaneRun, public ::testing::WithParamInterface<PickCase> {};

// The marker's corner pixel shows where it was drawn, and (103, 153) is the right end of the top
// edge of the marker around 136.
TEST_P(Picking, TheMarkerFollowsTheWorkColour) {
    const PickCase& c = GetParam();
    write_file("DREVIN.PAL", palette_file_bytes(start_palette()));
    const RunResult r = run_main("click left " + std::to_string(c.x) + " " + std::to_string(c.y));
    ASSERT_EQ(r.status, 3);
    EXPECT_EQ(r.pixel(marker_corner_x(c.expected), marker_corner_y(c.expected)), 203);
    if (c.expected != 136) {
        EXPECT_EQ(r.pixel(103, 153), 0) << "the old marker is erased";
    }
    // The numbers follow: red of the new work colour at column 14.
    const int red = start_palette()[c.expected].r;
    EXPECT_TRUE(r.logged("print 1 14 203 \" " + std::to_string(red) + " \" nl"));
    // The read-out's number field is cleared before the new number: only a
    // three-digit number reaches its third glyph place (x 63 on).
    bool third_digit = false;
    // Going from 136 to 2 must wipe the old 6 from the third place. Going to 144 must draw a digit
    // there, so the check runs both ways.
    for (int y = 174; y <= 181; ++y) {
        for (int x = 63; x <= 79; ++x) third_digit = third_digit || r.pixel(x, y) == 142;
    }
    EXPECT_EQ(third_digit, c.expected >= 100);
}

// Cases that expect 136 are clicks that hit no colour: the gaps, the row above the zone and a
// point below the screen. The panel cases lie one pixel row apart, y 114 and 115, and must give
// different colours.
INSTANTIATE_TEST_SUITE_P(
    Kolvane, Picking,
    ::testing::Values(PickCase{"Swatch", 20, 12, 2}, PickCase{"FirstColourMarkerLeavesTheScreen", 5, 15, 1},
                      PickCase{"LastSwatch", 95, 165, 144}, PickCase{"GapBetweenSwatches", 12, 12, 136},
                      PickCase{"GapBetweenSwatchRows", 20, 18, 136},
                      PickCase{"TopRowOfTheFirstSwatchesIsOutsideTheZone", 20, 10, 136},
                      PickCase{"PiecePreviewBlock", 205, 14, 6}, PickCase{"PiecePreviewBackground", 205, 30, 17},
                      PickCase{"PanelPreviewFrame", 150, 114, 125}, PickCase{"PanelPreviewInnerLine", 150, 115, 122},
                      PickCase{"BelowTheScreen", 50, 250, 136}),
    [](const auto& info) { return std::string(info.param.name); });

// The marker is 14 pixels wide, 90 to 103 for colour 136. Around colour 1 its right edge is at x
// 12, so its left edge falls at x -1, off the screen. The top and bottom edges must still be drawn
// from x 0 on.
TEST_F(KolvaneRun, PickingColourOneDrawsTheMarkerClippedAtTheLeftEdge) {
    write_file("DREVIN.PAL", palette_file_bytes(start_palette()));
    const RunResult r = run_main("click left 5 15");
    EXPECT_EQ(r.pixel(0, 9), 203);
    EXPECT_EQ(r.pixel(12, 18), 203);
    EXPECT_EQ(r.pixel(0, 18), 203);
}

// The channel is 0 for red, 1 for green and 2 for blue. It also gives the slider's place and the
// knob's colour.
struct SliderCase {
    const char* name;
    const char* script;
    int channel;
    int expected;  // the channel's value in colour 136 afterwards
};

void PrintTo(const SliderCase& row, std::ostream* out) { *out << row.name; }

class Slider : public KolvaneRun, public ::testing::WithParamInterface<SliderCase> {};

// A channel other than 0 or 1 gives blue.
int component(const Colour& c, int channel) { return channel == 0 ? c.r : channel == 1 ? c.g : c.b; }

TEST_P(Slider, SetsTheWorkColourAndMovesTheKnob) {
    const SliderCase& c = GetParam();
    Palette palette = start_palette();
    write_file("DREVIN.PAL", palette_file_bytes(palette));
    // A click on the track at height y sets the channel to 92 - y: 29 gives 63, 60 gives 32 and 92
    // gives 0. Rows 28 and 93 and the columns 110 and 130 are already outside. The buttons count
    // by one per pass, so the long hold from 24 down to 14 is ten passes, and counting stops at 0
    // and 63 instead of wrapping round.
    const RunResult r = run_main(c.script);
    ASSERT_EQ(r.status, 3);
    EXPECT_EQ(component(r.reg(136), c.channel), c.expected);
    for (int k = 0; k < 3; ++k) {
        if (k != c.channel) {
            EXPECT_EQ(component(r.reg(136), k), component(palette[136], k));
        }
    }
    // The sliders stand 30 pixels apart. The knob is two rows high and its top is at 91 minus the
    // value: 28 for 63, 91 for 0. Its lower row is the one a track click points at.
    const int x = 120 + 30 * c.channel, knob = 91 - c.expected;
    EXPECT_EQ(r.pixel(x, knob), 200 + c.channel);
    EXPECT_EQ(r.pixel(x, knob + 1), 200 + c.channel);
    // The pixels just above and below the knob must be cleared, or a moved knob would leave a
    // trail. At the two ends that neighbour lies outside rows 28 to 92, the span the knob can
    // cover, so it is not checked.
    if (knob > 28) {
        EXPECT_EQ(r.pixel(x, knob - 1), 0);
    }
    if (knob < 91) {
        EXPECT_EQ(r.pixel(x, knob + 2), 0);
    }
    // Everything else drawn in colour 136 changes with it, through the DAC.
    EXPECT_EQ(r.pixel(95, 158), 136);
    // The channel's number (red at text column 14, green 18, blue 22) as last printed.
    const std::string number = "print 1 " + std::to_string(14 + 4 * c.channel) + " 203 ";
    // Searching from the end skips the numbers printed at the start and in earlier passes, which
    // begin the same way. The prefix includes the column, so the three channels are not confused.
    const auto last =
        std::find_if(r.log.rbegin(), r.log.rend(), [&](const std::string& line) { return line.starts_with(number); });
    ASSERT_NE(last, r.log.rend());
    EXPECT_EQ(*last, number + "\" " + std::to_string(c.expected) + " \" nl");
}

// Colour 136 starts as (24, 30, 40). A down/up pair holds the button for
// one pass of the main loop.
INSTANTIATE_TEST_SUITE_P(
    Kolvane, Slider,
    ::testing::Values(
        SliderCase{"TrackTop", "click left 120 29", 0, 63}, SliderCase{"TrackBottom", "click left 120 92", 0, 0},
        SliderCase{"TrackMiddle", "click left 120 60", 0, 32},
        SliderCase{"UpperFrameRowDoesNothing", "click left 120 28", 0, 24},
        SliderCase{"LowerFrameRowDoesNothing", "click left 120 93", 0, 24},
        SliderCase{"LeftEdgeIsOutside", "click left 110 50", 0, 24},
        SliderCase{"RightEdgeIsOutside", "click left 130 50", 0, 24},
        SliderCase{"GreenTrack", "click left 150 50", 1, 42}, SliderCase{"BlueTrack", "click left 180 80", 2, 12},
        SliderCase{"UpButtonOnePass", "move 120 15\ndown left\nwait 50\nup left", 0, 25},
        SliderCase{"DownButtonOnePass", "move 180 100\ndown left\nwait 50\nup left", 2, 39},
        SliderCase{"UpButtonStopsAt63", "click left 150 29\nmove 150 15\ndown left\nwait 500\nup left", 1, 63},
        SliderCase{"UpButtonOnePassAt63", "click left 150 29\nmove 150 15\ndown left\nwait 50\nup left", 1, 63},
        SliderCase{"DownButtonStopsAt0", "click left 180 92\nmove 180 100\ndown left\nwait 500\nup left", 2, 0},
        SliderCase{"DownButtonOnePassAt0", "click left 180 92\nmove 180 100\ndown left\nwait 50\nup left", 2, 0},
        SliderCase{"HeldButtonRepeatsEveryPass", "move 120 100\ndown left\nwait 800\nup left", 0, 14}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KolvaneRun, ChannelNumbersLeaveNoStaleDigit) {
    write_file("DREVIN.PAL", palette_file_bytes(start_palette()));
    // The row gives 92 - 89 = 3. The number is printed with a space on either side, and the
    // trailing one covers the 4 of the old 24.
    const RunResult r = run_main("click left 120 89");  // red 24 -> 3
    EXPECT_TRUE(r.logged("print 1 14 203 \" 3 \" nl"));
    // Text column 15 holds the new digit; column 16, where the old second
    // digit stood, is blank now.
    for (int x = 15 * 8; x < 16 * 8; ++x) {
        for (int y = 0; y < 8; ++y) EXPECT_NE(r.pixel(x, y), 203) << x << "," << y;
    }
}

// Neither Enter nor Esc may end the program, and no key may change the work colour or move its
// marker.
TEST_F(KolvaneRun, KeysInTheMainLoopDoNothing) {
    write_file("DREVIN.PAL", palette_file_bytes(start_palette()));
    const RunResult r = run_main("key a b c Enter Esc\nwait 200");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.reg(136), (Colour{24, 30, 40}));
    EXPECT_EQ(r.pixel(103, 153), 203);
}

}  // namespace
}  // namespace kolvane_test
