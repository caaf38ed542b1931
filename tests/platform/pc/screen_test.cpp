/*
 * Draws through the pc screen functions and reads the outcome back from pixels, palette registers,
 * mode queries and the machine's log. The calls name no machine: they act on the FakeMachine alive
 * at the time, so one must exist before the first call. The ScreenTest fixture holds such a
 * machine and switches it to mode 13h before each test, while the plain tests build their own to
 * see the state before a mode is set. Most checks compare whole copies of the screen, so a stray
 * pixel fails them too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/pc/host.h"
#include "platform/pc/pc.h"
#include "tests/platform/pc/fake_host.h"

namespace pc {
namespace {

using testing::FakeMachine;

class ScreenTest : public ::testing::Test {
protected:
    // The machine member is constructed before SetUp runs, so the mode is set on it. gtest builds
    // a new fixture for each test, and no pixels carry over.
    void SetUp() override { set_graphics_mode(); }

    std::string error_of(const std::function<void()>& code) { return testing::fatal_error_of(machine, code); }

    // Returns a copy, so a screen saved before a draw keeps its old contents. The two pointers
    // select the vector's range constructor.
    std::vector<uint8_t> screen() const { return {screen_pixels(), screen_pixels() + kScreenWidth * kScreenHeight}; }

    FakeMachine machine;
};

TEST_F(ScreenTest, PixelsOutsideAreIgnoredAndReadAsMinusOne) {
    set_pixel(0, 0, 5);
    set_pixel(319, 199, 6);
    const auto before = screen();
    // With an unchecked y * 320 + x, (320, 0) would land on pixel (0, 1). Comparing the whole
    // screen afterwards catches such wrapping, which read_pixel at the same place would not.
    for (auto [x, y] : {std::pair{-1, 0}, {320, 0}, {0, -1}, {0, 200}, {-5000, 9000}}) {
        set_pixel(x, y, 9);
        EXPECT_EQ(read_pixel(x, y), -1) << x << "," << y;
    }
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(read_pixel(0, 0), 5);
    EXPECT_EQ(read_pixel(319, 199), 6);
}

TEST_F(ScreenTest, LinesIncludeBothEndsAndEveryPixelBetween) {
    struct Case {
        int x1, y1, x2, y2;
        // The count is the longer of the two distances plus one: from (3, 1) to (40, 7) that is 37
        // + 1 = 38. A gap or a doubled step would change it.
        int pixels;
    };
    for (const Case& c : std::vector<Case>{{10, 10, 20, 10, 11},
                                           {20, 10, 10, 10, 11},
                                           {5, 5, 5, 5, 1},
                                           {0, 0, 9, 9, 10},
                                           {0, 9, 9, 0, 10},
                                           {3, 1, 40, 7, 38},
                                           {7, 40, 1, 3, 38}}) {
        clear_screen();
        draw_line(c.x1, c.y1, c.x2, c.y2, 4);
        EXPECT_EQ(read_pixel(c.x1, c.y1), 4);
        EXPECT_EQ(read_pixel(c.x2, c.y2), 4);
        int lit = 0;
        for (uint8_t p : screen()) lit += p == 4;
        EXPECT_EQ(lit, c.pixels) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
}

TEST_F(ScreenTest, LinesAreClippedAtTheEdges) {
    draw_line(-100, 50, 400, 50, 3);
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(read_pixel(x, 50), 3) << x;
    // The same diagonal drawn whole and from far outside covers the same pixels.
    clear_screen();
    // Both lines lie on x = y. The long one enters the screen at (0, 0) and leaves it at (199,
    // 199) on the last row, so clipping must not shift its slope.
    draw_line(0, 0, 199, 199, 2);
    const auto inside = screen();
    clear_screen();
    draw_line(-50, -50, 260, 260, 2);
    EXPECT_EQ(screen(), inside);
}

TEST_F(ScreenTest, FillBoxTakesCornersInAnyOrder) {
    fill_box(10, 20, 30, 25, 7);
    const auto expected = screen();
    int lit = 0;
    for (uint8_t p : expected) lit += p == 7;
    // Both corners belong to the box: columns 10 to 30 are 21 and rows 20 to 25 are 6, 126 pixels
    // together.
    EXPECT_EQ(lit, 21 * 6);
    for (auto [x1, y1, x2, y2] : {std::tuple{30, 25, 10, 20}, {10, 25, 30, 20}, {30, 20, 10, 25}}) {
        clear_screen();
        fill_box(x1, y1, x2, y2, 7);
        EXPECT_EQ(screen(), expected);
    }
    clear_screen();
    // The box reaches past all four edges, so clipping must leave exactly the full screen filled.
    fill_box(-10, -10, 400, 300, 1);
    for (uint8_t p : screen()) ASSERT_EQ(p, 1);
}

TEST_F(ScreenTest, BoxDrawsOnlyTheFourSides) {
    draw_box(40, 30, 10, 10, 9);
    EXPECT_EQ(read_pixel(10, 10), 9);
    EXPECT_EQ(read_pixel(40, 30), 9);
    EXPECT_EQ(read_pixel(25, 10), 9);
    EXPECT_EQ(read_pixel(10, 20), 9);
    // The centre keeps the 0 of the blank screen, which tells an outline from a filled box.
    EXPECT_EQ(read_pixel(25, 20), 0);
}

TEST_F(ScreenTest, CaptureLaysOutWidthInBitsHeightThenBytes) {
    set_pixel(5, 6, 0x12);
    set_pixel(6, 6, 0x34);
    set_pixel(7, 6, 0x56);
    set_pixel(5, 7, 0x78);
    std::vector<int16_t> block(block_elements(3, 2));
    // The corners are given bottom right first; the block must still start with the top left
    // pixel, (5, 6).
    capture_block(7, 7, 5, 6, block);
    // Three pixels of 8 bits make a width of 24; the height stays a plain count of rows.
    EXPECT_EQ(block[0], 24);
    EXPECT_EQ(block[1], 2);
    // Two pixels share an element, the left one in the low byte. Rows follow without padding, so
    // 0x78 from the second row sits directly behind 0x56 from the first.
    EXPECT_EQ(static_cast<uint16_t>(block[2]), 0x3412);
    EXPECT_EQ(static_cast<uint16_t>(block[3]), 0x7856);
    EXPECT_EQ(static_cast<uint16_t>(block[4]) & 0xFF, 0);
}

TEST_F(ScreenTest, CopyPutsBlockAndXorTwiceRestoresTheScreen) {
    for (int y = 0; y < kScreenHeight; ++y) {
        // Neighbours differ by 7 across and by 3 down, so a block shifted by a pixel would not
        // match.
        for (int x = 0; x < kScreenWidth; ++x) set_pixel(x, y, (x * 7 + y * 3) & 0xFF);
    }
    std::vector<int16_t> block(block_elements(16, 9));
    capture_block(100, 100, 115, 108, block);
    const auto before = screen();

    // Nine rows from 191 end on row 199, the last position that fits. The second Xor cancels the
    // first, since p ^ b ^ b is p.
    draw_block(0, 191, block, DrawMode::Xor);
    EXPECT_NE(screen(), before);
    draw_block(0, 191, block, DrawMode::Xor);
    EXPECT_EQ(screen(), before);

    // Sixteen columns from 304 end at 319, so the block touches the right edge without crossing
    // it.
    draw_block(304, 0, block, DrawMode::Copy);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 16; ++x) ASSERT_EQ(read_pixel(304 + x, y), read_pixel(100 + x, 100 + y));
    }
}

TEST_F(ScreenTest, BlocksReachingOutsideOrTooSmallBuffersFail) {
    std::vector<int16_t> block(block_elements(16, 9));
    capture_block(0, 0, 15, 8, block);
    struct Case {
        const char* what;
        std::function<void()> code;
    };
    std::vector<int16_t> small(block_elements(16, 9) - 1);
    // Unlike single pixels, blocks are not clipped. A 16 by 9 block at x = 305 would end at column
    // 320 and one at y = 192 on row 200, each one past the last. The lambdas hold references to
    // block and small, which outlive the loop.
    for (const Case& c : std::vector<Case>{
             {"one pixel right", [&] { draw_block(305, 0, block, DrawMode::Copy); }},
             {"one pixel below", [&] { draw_block(0, 192, block, DrawMode::Xor); }},
             {"left of the screen", [&] { draw_block(-1, 0, block, DrawMode::Copy); }},
             {"capture into a small buffer", [&] { capture_block(0, 0, 15, 8, small); }},
             {"capture outside", [&] { capture_block(310, 0, 320, 5, block); }},
             {"draw from a short buffer", [&] { draw_block(0, 0, std::span(block).first(10), DrawMode::Copy); }},
         }) {
        EXPECT_EQ(error_of(c.code), "Illegal function call") << c.what;
    }
}

TEST_F(ScreenTest, StartupPaletteHasTheStandardColours) {
    struct Case {
        int reg;
        Rgb rgb;
    };
    // Components are 6-bit values from 0 to 63, not 8-bit ones.
    for (const Case& c : std::vector<Case>{{0, {0, 0, 0}},
                                           {1, {0, 0, 42}},
                                           {6, {42, 21, 0}},
                                           {15, {63, 63, 63}},
                                           {16, {0, 0, 0}},
                                           {23, {24, 24, 24}},
                                           {31, {63, 63, 63}},
                                           {32, {0, 0, 63}},
                                           {40, {63, 0, 0}},
                                           {44, {63, 63, 0}},
                                           {48, {0, 63, 0}},
                                           {52, {0, 63, 63}},
                                           {104, {0, 0, 28}},
                                           {176, {0, 0, 16}},
                                           {55, {0, 16, 63}},
                                           {247, {11, 12, 16}},
                                           {248, {0, 0, 0}},
                                           {255, {0, 0, 0}}}) {
        const Rgb got = dac_register(c.reg);
        EXPECT_EQ(got.r, c.rgb.r) << c.reg;
        EXPECT_EQ(got.g, c.rgb.g) << c.reg;
        EXPECT_EQ(got.b, c.rgb.b) << c.reg;
    }
    // Strictly greater, so no two neighbouring greys may share a level between 0 at register 16
    // and 63 at register 31.
    for (int i = 17; i < 32; ++i) EXPECT_GT(dac_register(i).r, dac_register(i - 1).r) << "greys rise at " << i;
}

TEST_F(ScreenTest, DacIndexStepsAfterEveryTriple) {
    port_write(0x3C8, 254);
    // Nine writes fill registers 254, 255 and then 0, as red, green and blue. Adding 64 sets bit
    // 6, which must be dropped: 65 is stored as 1.
    for (int v : {1, 2, 3, 4, 5, 6, 7, 8, 9}) port_write(0x3C9, static_cast<uint8_t>(v + 64));  // masked to 6 bits
    EXPECT_EQ(dac_register(254).r, 1);
    EXPECT_EQ(dac_register(254).b, 3);
    EXPECT_EQ(dac_register(255).r, 4);
    EXPECT_EQ(dac_register(0).g, 8);  // the index wraps
    // Port 0x3C7 sets the index for reading, as 0x3C8 does for writing. Six reads cover register
    // 255 and, after the wrap, register 0.
    port_write(0x3C7, 255);
    // A braced list is evaluated from left to right, which keeps the reads in order; each read
    // moves the index on, so the order matters.
    const int read[6] = {port_read(0x3C9), port_read(0x3C9), port_read(0x3C9),
                         port_read(0x3C9), port_read(0x3C9), port_read(0x3C9)};
    EXPECT_EQ(std::vector<int>(read, read + 6), (std::vector<int>{4, 5, 6, 7, 8, 9}));
}

TEST_F(ScreenTest, PaletteRegisterTakesTheCombinedForm) {
    set_palette_register(200, 40, 20, 10);
    EXPECT_EQ(dac_register(200).r, 40);
    EXPECT_EQ(dac_register(200).g, 20);
    EXPECT_EQ(dac_register(200).b, 10);
    // The single number is red + 256 * green + 65536 * blue, so this gives 63, 0, 63.
    set_palette_register(201, 63 + 256 * 0 + 65536 * 63);
    EXPECT_EQ(dac_register(201).r, 63);
    EXPECT_EQ(dac_register(201).g, 0);
    EXPECT_EQ(dac_register(201).b, 63);
}

TEST_F(ScreenTest, DumpHoldsScreenThenPaletteAndIsBlankOutsideMode13h) {
    set_pixel(1, 0, 77);
    set_palette_register(2, 10, 20, 30);
    std::string dump = screen_dump();
    // 64000 pixel bytes and 256 registers of three bytes make 64768.
    ASSERT_EQ(dump.size(), 64768u);
    EXPECT_EQ(dump[1], 77);
    // Register 2 starts 2 * 3 = 6 bytes into the palette; 10, 20 and 30 are the bytes 0a, 14 and
    // 1e.
    EXPECT_EQ(dump.substr(64000 + 6, 3), std::string("\x0a\x14\x1e"));
    set_ega_mode();
    dump = screen_dump();
    EXPECT_EQ(dump.substr(0, 64000), std::string(64000, '\0'));
}

TEST(VideoModes, ModesAreLoggedAndTheQueryReportsTheOptionUntilASet) {
    {
        MachineOptions options;
        options.video_mode = 7;
        FakeMachine fresh(options);
        // Until a mode is set the query repeats the option, 7, although the machine is already in
        // Text80. After a set it follows the real mode.
        EXPECT_EQ(query_video_mode().mode, 7);
        EXPECT_EQ(query_video_mode().columns, 80);
        EXPECT_EQ(current_mode(), VideoMode::Text80);
        set_graphics_mode();
        EXPECT_EQ(query_video_mode().mode, 0x13);
        EXPECT_EQ(query_video_mode().columns, 40);
        set_ega_mode();
        set_text_mode();
        EXPECT_EQ(query_video_mode().mode, 3);
        EXPECT_EQ(query_video_mode().columns, 80);
        EXPECT_EQ(fresh.log_lines(), (std::vector<std::string>{"mode 13h", "mode 10h", "mode 3"}));
    }
}

TEST_F(ScreenTest, DirtyRectAndVersionFollowChanges) {
    // Taking the rectangle also resets it. This first call discards what the mode set left behind,
    // so that the next one is empty, shown by x2 below x1.
    take_dirty_rect();
    const uint64_t version = display_version();
    DirtyRect none = take_dirty_rect();
    EXPECT_LT(none.x2, none.x1);
    set_pixel(10, 20, 1);
    set_pixel(30, 5, 1);
    EXPECT_GT(display_version(), version);
    // The result is the box around both pixels, (10, 20) and (30, 5), with its edges included.
    const DirtyRect d = take_dirty_rect();
    EXPECT_EQ(d.x1, 10);
    EXPECT_EQ(d.y1, 5);
    EXPECT_EQ(d.x2, 30);
    EXPECT_EQ(d.y2, 20);
    const uint64_t after = display_version();
    // A palette change alters the picture without touching a pixel, so it must raise the version
    // too.
    set_palette_register(3, 1, 1, 1);
    EXPECT_GT(display_version(), after);
}

TEST(MachineInstall, EveryInstallStartsFresh) {
    {
        // The inner scope ends this machine before the second is built. It leaves a changed mode,
        // a pixel and a waiting key, none of which may show up later.
        FakeMachine first;
        set_graphics_mode();
        set_pixel(3, 3, 9);
        key_press({'a', 0x1E});
    }
    FakeMachine second;
    EXPECT_EQ(current_mode(), VideoMode::Text80);
    EXPECT_EQ(keys_waiting(), 0);
    // Register 15 holds 63 after a switch to mode 13h, so 0 shows that the palette was not carried
    // over.
    EXPECT_EQ(dac_register(15).r, 0);
    EXPECT_EQ(screen_pixels()[3 * kScreenWidth + 3], 0);
    EXPECT_FALSE(mouse_pointer_visible());
}

}  // namespace
}  // namespace pc
