// The screen dump and the PNG shot: layout, colours, and the moment a
// script step takes them.
#include "platform/runner/snapshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>

#include "platform/pc/pc.h"
#include "tests/platform/runner/runner_fixture.h"

namespace {

// 320 by 200 pixels at one byte each, so this is also the offset in a dump where the palette
// starts.
constexpr std::size_t kScreenBytes = 64'000;

// Spins until a key arrives. When the script has no key left to give, the run has to end from
// outside this loop.
void wait_for_a_key() {
    while (pc::read_key().empty()) {
    }
}

// A picture in three stages, a key between each.
void draw_in_stages() {
    // If these clock reads counted as looks, a script's first step could run before the pixels
    // below are drawn.
    for (int i = 0; i < 300; ++i) pc::tick_byte();  // the clock is no look for input
    pc::set_graphics_mode();
    pc::set_palette_register(5, 63, 0, 21);
    pc::set_palette_register(7, 1, 16, 62);
    // The top left pixel carries the stage, 1, 2 then 3, so a dump or shot tells which wait it was
    // taken at.
    pc::set_pixel(0, 0, 1);
    pc::set_pixel(319, 199, 7);
    pc::set_pixel(100, 50, 5);
    wait_for_a_key();
    pc::set_pixel(0, 0, 2);
    wait_for_a_key();
    pc::set_pixel(0, 0, 3);
    pc::end_program(0);
}

// The cast keeps bytes above 127 from comparing as negative where char is signed, and a dump too
// short throws instead of being read past its end.
uint8_t at(const std::string& dump, std::size_t i) { return static_cast<uint8_t>(dump.at(i)); }

class Snapshots : public runner_test::RunnerTest {};

TEST_F(Snapshots, ADumpIsTheScreenRowByRowThenThePalette) {
    // The two keys release both waits, so the program ends by itself and the dump shows stage 3.
    ASSERT_EQ(run_script(draw_in_stages, "key a b", {"--dump", "end.bin"}), 0);
    const std::string dump = read_file("end.bin");
    // The palette part is 256 entries of three bytes, 768 in all.
    ASSERT_EQ(dump.size(), kScreenBytes + 768);
    EXPECT_EQ(at(dump, 0), 3);
    EXPECT_EQ(at(dump, 50 * 320 + 100), 5);
    EXPECT_EQ(at(dump, kScreenBytes - 1), 7);
    EXPECT_EQ(at(dump, 1), 0);
    // Entry 5 starts at 64,000 + 15, in the order red, green, blue, with the six-bit values as
    // they were set.
    EXPECT_EQ(at(dump, kScreenBytes + 3 * 5 + 0), 63);
    EXPECT_EQ(at(dump, kScreenBytes + 3 * 5 + 1), 0);
    EXPECT_EQ(at(dump, kScreenBytes + 3 * 5 + 2), 21);
}

TEST_F(Snapshots, ADumpStepShowsTheScreenAsTheProgramLeftItAtThatStep) {
    // The first dump comes before any key, at stage 1; the second follows key a, at stage 2.
    ASSERT_EQ(run_script(draw_in_stages, "dump first.bin\nkey a\ndump second.bin\nkey b"), 0);
    EXPECT_EQ(at(read_file("first.bin"), 0), 1);
    EXPECT_EQ(at(read_file("second.bin"), 0), 2);
}

TEST_F(Snapshots, OutsideTheGraphicsModeTheScreenPartIsZero) {
    auto print_and_wait = [] {
        pc::print_text("HELLO", true);
        wait_for_a_key();
    };
    ::testing::internal::CaptureStdout();
    // With an empty script the program is still waiting for its key, so the run ends with 3, and
    // the dump is written even then.
    ASSERT_EQ(run_script(print_and_wait, "", {"--dump", "text.bin"}), 3);
    ::testing::internal::GetCapturedStdout();
    const std::string dump = read_file("text.bin");
    ASSERT_EQ(dump.size(), kScreenBytes + 768);
    EXPECT_EQ(dump.substr(0, kScreenBytes), std::string(kScreenBytes, '\0'));
}

TEST_F(Snapshots, AnUnwritableDumpIsReportedAndNothingIsLeftBehind) {
    ASSERT_EQ(run_script(draw_in_stages, "key a b"), 0);
    EXPECT_FALSE(pc::runner::write_screen_dump("no/such/dir/end.bin"));
    EXPECT_TRUE(pc::runner::write_screen_dump("end.bin"));
    EXPECT_TRUE(pc::runner::write_screen_dump("end.bin"));  // replaces it
    // Had the second write appended, the size would be 129,536.
    EXPECT_EQ(read_file("end.bin").size(), kScreenBytes + 768);
}

// A picture as read back: one palette index a pixel, row by row. All zero and empty when the
// reading failed.
struct Png {
    int width = 0, height = 0, bit_depth = 0, colour_type = 0;
    std::vector<png_color> palette;
    std::vector<uint8_t> pixels;
};

// Reads from an open file; the caller closes it (outside the setjmp frame).
Png read_png_from(std::FILE* file) {
    Png result;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, where setjmp then returns nonzero.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Png{};
    }
    png_init_io(png, file);
    png_read_info(png, info);
    result.width = static_cast<int>(png_get_image_width(png, info));
    result.height = static_cast<int>(png_get_image_height(png, info));
    result.bit_depth = png_get_bit_depth(png, info);
    result.colour_type = png_get_color_type(png, info);
    png_colorp palette = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &palette, &entries);
    // The entries belong to libpng's info struct, so they are copied before it is destroyed.
    result.palette.assign(palette, palette + entries);
    result.pixels.resize(static_cast<std::size_t>(result.width) * result.height);
    for (int y = 0; y < result.height; ++y) png_read_row(png, result.pixels.data() + y * result.width, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

// A file that cannot be opened gives width 0, which stops the test at its size check before it
// indexes any pixel.
Png read_png(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return Png{};
    Png result = read_png_from(file);
    std::fclose(file);
    return result;
}

TEST_F(Snapshots, AShotIsAPalettedPngOfTheScreenWithEightBitColours) {
    ASSERT_EQ(run_script(draw_in_stages, "key a\nshot middle.png\nkey b"), 0);
    const Png shot = read_png("middle.png");
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 200);
    EXPECT_EQ(shot.bit_depth, 8);
    EXPECT_EQ(shot.colour_type, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(shot.palette.size(), 256u);
    EXPECT_EQ(shot.pixels[0], 2);
    EXPECT_EQ(shot.pixels[50 * 320 + 100], 5);
    EXPECT_EQ(shot.pixels[199 * 320 + 319], 7);
    // 6-bit to 8-bit as v * 4 + v / 16: 63 -> 255, 21 -> 85, 16 -> 65, 1 -> 4.
    EXPECT_EQ(shot.palette[5].red, 255);
    EXPECT_EQ(shot.palette[5].green, 0);
    EXPECT_EQ(shot.palette[5].blue, 85);
    EXPECT_EQ(shot.palette[7].red, 4);
    EXPECT_EQ(shot.palette[7].green, 65);
    // 62 * 4 + 62 / 16 is 248 + 3, the division dropping its remainder.
    EXPECT_EQ(shot.palette[7].blue, 251);
}

}  // namespace
