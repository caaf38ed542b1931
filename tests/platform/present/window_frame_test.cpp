/*
 * Checks how screen contents become 32-bit ARGB frames: palette values are widened, changed pixels
 * converted, text cells rendered and the mouse pointer shaped. These functions get their input as
 * arguments, so the tests pass hand-made pixels, palettes and cells and need no machine.
 * Rectangles include both edges, and one with x2 below x1 is empty; the area functions and the
 * conversion share this convention.
 */
#include "platform/present/window_frame.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/pc/pc.h"

namespace {

using pc::present::Argb;

TEST(SdlFrame, DacValuesWidenToEightBits) {
    // The expected values equal v * 4 + v / 16: 16 gives 64 + 1 = 65 and 63 gives 252 + 3 = 255,
    // so full brightness is reached, which a plain shift would miss.
    const struct {
        uint8_t v;
        uint32_t wide;
    } cases[] = {{0, 0}, {1, 4}, {15, 60}, {16, 65}, {32, 130}, {63, 255}};
    for (const auto& c : cases) {
        EXPECT_EQ(pc::present::dac_to_argb({c.v, 0, 0}), 0xFF000000u | c.wide << 16) << int(c.v);
        EXPECT_EQ(pc::present::dac_to_argb({0, c.v, 0}), 0xFF000000u | c.wide << 8) << int(c.v);
        EXPECT_EQ(pc::present::dac_to_argb({0, 0, c.v}), 0xFF000000u | c.wide) << int(c.v);
    }
}

TEST(SdlFrame, ConvertingTouchesOnlyTheChangedRectangle) {
    std::vector<uint8_t> pixels(pc::kScreenWidth * pc::kScreenHeight);
    // 320 is not a multiple of 7, so the pattern shifts from row to row and a wrong row offset
    // shows.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 7);
    pc::present::Palette palette{};
    for (int i = 0; i < 256; ++i) palette[i] = 0xFF000000u | static_cast<Argb>(i * 3);
    // Its top byte is not 0xFF, so it cannot equal a palette entry.
    constexpr Argb kUntouched = 0x12345678;
    std::vector<Argb> frame(pixels.size(), kUntouched);

    // Both edges are included: columns 10 to 12 and rows 20 to 21, six pixels.
    pc::present::convert_pixels(pixels.data(), palette, {10, 20, 12, 21}, frame);

    for (int y = 0; y < pc::kScreenHeight; ++y) {
        for (int x = 0; x < pc::kScreenWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * pc::kScreenWidth + x;
            const bool inside = x >= 10 && x <= 12 && y >= 20 && y <= 21;
            ASSERT_EQ(frame[i], inside ? palette[pixels[i]] : kUntouched) << x << "," << y;
        }
    }
}

// Empty rectangles count as equal whatever their numbers are, so a test need not fix which empty
// form is returned. Emptiness is judged by x alone.
bool same(const pc::DirtyRect& a, const pc::DirtyRect& b) {
    const bool a_empty = a.x2 < a.x1, b_empty = b.x2 < b.x1;
    if (a_empty || b_empty) return a_empty == b_empty;
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

TEST(SdlFrame, ARecolouredRegisterChangesTheBoxOfItsPixels) {
    std::vector<uint8_t> pixels(pc::kScreenWidth * pc::kScreenHeight, 0);
    pixels[30 * pc::kScreenWidth + 40] = 9;
    pixels[70 * pc::kScreenWidth + 12] = 9;
    pixels[199 * pc::kScreenWidth + 319] = 200;
    std::array<bool, 256> registers{};
    EXPECT_TRUE(same(pc::present::pixels_in_registers(pixels.data(), registers), {0, 0, -1, -1}));
    registers[9] = true;
    // The two pixels are (40, 30) and (12, 70), so the left and top edges come from different
    // ones.
    EXPECT_TRUE(same(pc::present::pixels_in_registers(pixels.data(), registers), {12, 30, 40, 70}));
    registers[200] = true;
    EXPECT_TRUE(same(pc::present::pixels_in_registers(pixels.data(), registers), {12, 30, 319, 199}));
    registers = {};
    registers[0] = true;
    // Only three pixels are not 0, and the outermost rows and columns still hold zeros, so the box
    // is the whole screen.
    EXPECT_TRUE(same(pc::present::pixels_in_registers(pixels.data(), registers), {0, 0, 319, 199}));
}

TEST(SdlFrame, AreasUniteAndThePointerAreaStaysOnTheScreen) {
    const pc::DirtyRect none{0, 0, -1, -1};
    EXPECT_TRUE(same(pc::present::unite(none, none), none));
    EXPECT_TRUE(same(pc::present::unite(none, {5, 6, 7, 8}), {5, 6, 7, 8}));
    EXPECT_TRUE(same(pc::present::unite({5, 6, 7, 8}, none), {5, 6, 7, 8}));
    // The two areas do not touch; the result is the smallest box around both, gap included.
    EXPECT_TRUE(same(pc::present::unite({5, 6, 7, 8}, {1, 10, 3, 12}), {1, 6, 7, 12}));

    // The pointer covers 12 by 17 pixels: 10 + 11 = 21 and 20 + 16 = 36. Nearer the edge the area
    // is cut at 319 and 199.
    EXPECT_TRUE(same(pc::present::pointer_area(10, 20), {10, 20, 21, 36}));
    EXPECT_TRUE(same(pc::present::pointer_area(315, 190), {315, 190, 319, 199}));
    EXPECT_TRUE(same(pc::present::pointer_area(10, 200), none));  // below the screen
    EXPECT_TRUE(same(pc::present::pointer_area(320, 0), none));
}

TEST(SdlFrame, TextCellsShowTheirGlyphInTheirColours) {
    const pc::TextCell cells[2] = {{'A', 0x1E}, {' ', 0x07}};  // yellow on blue, grey on black
    std::vector<Argb> frame;
    pc::present::render_text(cells, 2, 1, frame);
    // Two cells of 8 by 16 pixels. The frame starts empty, so render_text has to size it.
    ASSERT_EQ(frame.size(), 2u * 8 * 16);
    const Argb yellow = pc::present::text_colour(14), blue = pc::present::text_colour(1);
    // A glyph is eight bytes, one for each row from the top, with bit 0x80 as the leftmost pixel.
    const uint8_t top_row = pc::present::text_glyph('A')[0];
    for (int y = 0; y < 2; ++y) {  // each glyph row shows twice
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(frame[y * 16 + x], (top_row & (0x80 >> x)) ? yellow : blue) << x << "," << y;
        }
    }
    for (int y = 0; y < 16; ++y) {
        for (int x = 8; x < 16; ++x) EXPECT_EQ(frame[y * 16 + x], pc::present::text_colour(0));
    }
}

TEST(SdlFrame, EveryPrintableCharacterHasItsOwnGlyph) {
    std::set<std::array<uint8_t, 8>> seen;
    for (int code = 0x21; code <= 0x7E; ++code) {
        const auto& glyph = pc::present::text_glyph(static_cast<uint8_t>(code));
        bool inked = false;
        for (uint8_t row : glyph) inked = inked || row != 0;
        EXPECT_TRUE(inked) << char(code);
        // insert reports false in second when the same eight bytes are already in the set.
        EXPECT_TRUE(seen.insert(glyph).second) << char(code) << " looks like another character";
    }
    for (uint8_t row : pc::present::text_glyph(0)) EXPECT_EQ(row, 0);  // a zero byte shows as a space
}

TEST(SdlFrame, PointerIsAnOutlinedArrowWithItsTipTopLeft) {
    const auto& image = pc::present::pointer_image();
    constexpr int w = pc::present::kPointerWidth, h = pc::present::kPointerHeight;
    EXPECT_EQ(image[0], 0xFF000000u);
    int white = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Argb p = image[y * w + x];
            // A pixel is transparent, opaque black or opaque white; half-transparent edges are not
            // allowed.
            ASSERT_TRUE(p == 0 || p == 0xFF000000u || p == 0xFFFFFFFFu) << x << "," << y;
            if (p != 0xFFFFFFFFu) continue;
            ++white;
            // The fill never touches the transparent outside.
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                // This must stop the test before the lookup below, which would otherwise read
                // outside the row or image. It also means that white may not lie on the border.
                ASSERT_TRUE(nx >= 0 && nx < w && ny >= 0 && ny < h);
                EXPECT_NE(image[ny * w + nx], 0u) << x << "," << y;
            }
        }
    }
    // Without this count an image with no white at all would pass the loop.
    EXPECT_GT(white, 20);
}

}  // namespace
