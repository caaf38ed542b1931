/*
 * Checks the whole-number arithmetic that places a 320 x 200 screen in a window. Tables give a
 * desktop, a window area or a point together with the exact result expected. Unless square pixels
 * are asked for, the 200 rows are stretched to 240, so a row is 1.2 times the zoom tall; much of
 * the rounding tested here comes from that fraction.
 */
#include "platform/present/window_layout.h"

#include <gtest/gtest.h>

namespace {

using pc::present::Rect;
using pc::present::ScreenPoint;
using pc::present::Size;

struct ScaleCase {
    int scale;
    bool square;
    int w, h;
};

TEST(SdlLayout, PictureSizeKeepsFourToThreeUnlessSquare) {
    const ScaleCase cases[] = {{1, false, 320, 240}, {3, false, 960, 720}, {2, true, 640, 400}, {4, true, 1280, 800}};
    for (const ScaleCase& c : cases) {
        const Size size = pc::present::picture_size(c.scale, c.square);
        EXPECT_EQ(size.w, c.w) << c.scale;
        EXPECT_EQ(size.h, c.h) << c.scale;
    }
}

struct DesktopCase {
    Size desktop;
    bool square;
    int expected;
};

// Scale 3 needs 720 rows: 768 leaves 48 over and passes, while 728 leaves only 8 and drops to 2.
// On 2560 x 1440 scale 6 would fill all the rows, so 5 is expected.
TEST(SdlLayout, DefaultScaleIsTheLargestThatFitsButAtLeastOne) {
    const DesktopCase cases[] = {
        {{1920, 1080}, false, 4},  // 1280 x 960 leaves room for the title bar
        {{1920, 1080}, true, 5},  {{2560, 1440}, false, 5}, {{1024, 768}, false, 3},
        {{1024, 700}, false, 2},  {{640, 480}, false, 1},   // 640 x 480 leaves no room for a title bar
        {{800, 600}, false, 2},   {{1366, 728}, false, 2},  // a laptop's usable area under its panel
        {{300, 200}, true, 1},                              // too small for 1, still 1
    };
    for (const DesktopCase& c : cases) {
        EXPECT_EQ(pc::present::default_scale(c.desktop, c.square), c.expected)
            << c.desktop.w << "x" << c.desktop.h << (c.square ? " square" : "");
    }
}

struct FitCase {
    Size area;
    bool square;
    Rect expected;
};

// No title bar is allowed for here, so exactly 960 x 720 gets zoom 3. What is left over is halved:
// 1000 x 800 leaves 40 and 80, which puts the corner at 20, 40.
TEST(SdlLayout, PictureIsCentredAtTheLargestIntegerZoom) {
    const FitCase cases[] = {
        {{960, 720}, false, {0, 0, 960, 720}},
        {{1000, 800}, false, {20, 40, 960, 720}},
        {{1920, 1080}, false, {320, 60, 1280, 960}},
        {{1920, 1080}, true, {160, 40, 1600, 1000}},
        {{700, 400}, true, {30, 0, 640, 400}},
        {{300, 200}, false, {17, 0, 266, 200}},  // below one step: the right shape
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(pc::present::fit_picture(c.area, c.square), c.expected) << c.area.w << "x" << c.area.h;
    }
}

// The row is the offset times 200 / 720, rounded down: 44 lies 4 pixels below the top edge and
// gives row 1, 43 lies 3 below and still gives row 0.
TEST(SdlLayout, WindowPointsMapToScreenPixelsHeldInsideTheScreen) {
    const Rect picture{20, 40, 960, 720};  // zoom 3, rows 3.6 window pixels tall
    const struct {
        int wx, wy;
        ScreenPoint expected;
    } cases[] = {
        {20, 40, {0, 0}},      {979, 759, {319, 199}}, {22, 43, {0, 0}},         {23, 44, {1, 1}},
        {320, 220, {100, 50}}, {0, 0, {0, 0}},         {5000, 5000, {319, 199}}, {-7, 300, {0, 72}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pc::present::window_to_screen(picture, c.wx, c.wy), c.expected) << c.wx << "," << c.wy;
    }
}

TEST(SdlLayout, EveryScreenPixelsWindowAreaMapsBackToIt) {
    for (const Rect picture : {Rect{20, 40, 960, 720}, Rect{0, 0, 640, 400}, Rect{5, 0, 320, 240}}) {
        for (int x = 0; x < 320; ++x) {
            const Rect cell = pc::present::screen_to_window(picture, x, 0, 1, 1);
            EXPECT_EQ(pc::present::window_to_screen(picture, cell.x, cell.y).x, x);
            EXPECT_EQ(pc::present::window_to_screen(picture, cell.x + cell.w - 1, cell.y).x, x);
        }
        // Rows of 3.6 or 1.2 pixels differ in height from one to the next, so the last pixel of a
        // cell is where rounding could slip into the neighbouring row.
        for (int y = 0; y < 200; ++y) {
            const Rect cell = pc::present::screen_to_window(picture, 0, y, 1, 1);
            EXPECT_EQ(pc::present::window_to_screen(picture, cell.x, cell.y + cell.h - 1).y, y);
        }
    }
}

TEST(SdlLayout, OnlyWholeZoomStepsCanBeRedrawnInParts) {
    EXPECT_TRUE(pc::present::whole_zoom({20, 40, 960, 720}, false));
    EXPECT_TRUE(pc::present::whole_zoom({0, 0, 640, 400}, true));
    EXPECT_FALSE(pc::present::whole_zoom({0, 0, 640, 400}, false));
    EXPECT_FALSE(pc::present::whole_zoom({17, 0, 266, 200}, false));
}

// Five screen rows fill exactly six zoom steps, so edges on multiples of five fall on whole window
// pixels at any whole zoom. Rows 7 to 10 thus grow to 5 to 14, both ends included; the empty area,
// whose far corner is -1, must stay empty.
TEST(SdlLayout, AreasGrowToWholePeriodsOfFiveRows) {
    const struct {
        pc::DirtyRect area;
        bool square;
        pc::DirtyRect expected;
    } cases[] = {
        {{10, 0, 20, 0}, false, {10, 0, 20, 4}},         {{10, 7, 20, 10}, false, {10, 5, 20, 14}},
        {{0, 198, 319, 199}, false, {0, 195, 319, 199}}, {{10, 7, 20, 10}, true, {10, 7, 20, 10}},
        {{0, 0, -1, -1}, false, {0, 0, -1, -1}},
    };
    for (const auto& c : cases) {
        const pc::DirtyRect got = pc::present::align_to_zoom(c.area, c.square);
        EXPECT_EQ(got.x1, c.expected.x1);
        EXPECT_EQ(got.y1, c.expected.y1) << c.area.y1;
        EXPECT_EQ(got.x2, c.expected.x2);
        EXPECT_EQ(got.y2, c.expected.y2) << c.area.y2;
    }
}

}  // namespace
