// The render of a scenario against the pit Tavorin itself draws for the same
// file, pixel for pixel and colour for colour.
#include "formats/palette_file.h"
#include "formats/scenario.h"
#include "tests/tavorin/tavorin_run.h"
#include "tests/tools/tool_test_util.h"
#include "tools/pal_convert.h"
#include "tools/sen_render.h"

namespace {

using tavorin_test::RunResult;

class RenderAgainstTavorin : public tavorin_test::TavorinRun {};

TEST_F(RenderAgainstTavorin, ThePitMatchesTheEditorsScreen) {
    std::string file = tavorin_test::startup_file();
    for (int column = 1; column <= 10; ++column) tavorin_test::put_cell(file, 21, column, 3);  // a full row
    tavorin_test::put_cell(file, 1, 4, 3);    // above the cursor's reach
    tavorin_test::put_cell(file, 9, 6, -12);  // any non-zero value is a block
    tavorin_test::put_cell(file, 14, 2, 3);
    tavorin_test::put_cell(file, 0, 5, 3);   // never drawn
    tavorin_test::put_cell(file, 24, 8, 3);  // nor this
    write_file("SHOWN.SEN", file);
    const RunResult r = run(std::string(tavorin_test::kTitleKey) + tavorin_test::menu_item(1) + "key Enter\n");

    auto palette = formats::decode_palette_file(tool_test::as_bytes(read_file("DREVIN.PAL")));
    ASSERT_TRUE(palette);
    auto grid = formats::decode_scenario(tool_test::as_bytes(file)).grid;
    tools::IndexedImage picture = tools::render_pit(grid, *palette);

    int compared = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            int sx = tools::kPitLeft + x, sy = tools::kPitTop + y;
            if (sx >= 143 && sx <= 154 && sy >= 35 && sy <= 41) continue;  // the editor's cursor
            ASSERT_EQ(picture.at(x, y), r.pixel(sx, sy)) << "at (" << sx << "," << sy << ")";
            auto reg = r.reg(picture.at(x, y));
            tools::Rgb shown{tools::to_8bit(static_cast<int16_t>(reg[0])), tools::to_8bit(static_cast<int16_t>(reg[1])),
                             tools::to_8bit(static_cast<int16_t>(reg[2]))};
            ASSERT_EQ(picture.palette[picture.at(x, y)], shown) << "colour " << int(picture.at(x, y));
            ++compared;
        }
    EXPECT_EQ(compared, 132 * 154 - 12 * 7);
}

}  // namespace
