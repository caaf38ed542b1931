// drevin sen diff, gallery and from-text -d: what differs between two
// scenarios (and the exit status that says so), a contact sheet drawn as
// sen render draws each pit, and text forms turned back in one run.
#include "formats/default_palette.h"
#include "formats/little_endian.h"
#include "formats/palette_file.h"
#include "formats/scenario.h"
#include "tests/tools/tool_test_util.h"
#include "tools/png_image.h"
#include "tools/sen_render.h"

namespace {

using tool_test::as_bytes;
using tools::Bytes;

// Builds small scenario files, runs the sen commands on them in a test folder and compares exit
// status, printed text and written files with fixed expectations. scenario_file gives a valid
// walled pit as growable bytes, and the tests patch it at byte offsets, using cell_at for pit
// cells and plain offsets for header fields. The fixture's write puts such bytes in the folder, an
// argument starting with @ names a file there, and sen returns the status with both output
// streams. Status 0 stands for success or sameness, 1 for a difference or a bad file, 2 for a
// wrong command line.
Bytes scenario_file(const std::string& description = "New Senerio") {
    // The score rows are not set here, yet the diff test expects them in the file, so they come
    // with a default Scenario.
    formats::Scenario scenario;
    // Columns 0 and 11 are the side walls and row 22 the floor; every wall mark holds 1.
    for (int row = 0; row <= 22; ++row) scenario.grid[row][0] = scenario.grid[row][11] = 1;
    for (int column = 0; column <= 11; ++column) scenario.grid[22][column] = 1;
    scenario.header.description = formats::fixed_text<30>(description);
    scenario.header.palette_name = formats::fixed_text<20>("drevin.pal");
    const auto bytes = formats::encode_scenario(scenario);
    return Bytes(bytes.begin(), bytes.end());
}

// Byte offset of a cell: 15 cells to a row, 2 bytes each, so row 21 column 3 is 2 * (315 + 3) =
// 636.
std::size_t cell_at(int row, int column) { return 2 * static_cast<std::size_t>(15 * row + column); }

class SenToolbox : public tool_test::ToolFolder {};

TEST_F(SenToolbox, DiffNamesEachFieldAndCellThatDiffers) {
    write("A.SEN", scenario_file());
    Bytes other = scenario_file("Mine");
    formats::put_int16(other, 840, 5);             // level
    formats::put_int16(other, 842, 1);             // block type
    formats::put_int16(other, cell_at(21, 3), 3);  // a block
    formats::put_int16(other, cell_at(0, 0), 0);   // a wall mark gone
    // The five score rows of 39 bytes fill the end of the 1092-byte file, so row 1 starts at 897
    // and byte 900 is its fourth character, the first digit of the date.
    other[900] = std::byte{'X'};                   // a score row
    write("B.SEN", other);

    const auto text = sen({"diff", "@A.SEN", "@B.SEN"});
    EXPECT_EQ(text.code, 1);
    // The whole output is compared, so order counts: cells come out by row and column, although
    // the test patched (21,3) before (0,0). The closing count takes the description, level, block
    // type and score row as the 4 fields.
    EXPECT_EQ(text.out, path("A.SEN") + " | " + path("B.SEN") +
                            "\n"
                            "description: \"New Senerio                   \" | \"Mine                          \"\n"
                            "level: 0 | 5\n"
                            "block type: 0 (Shade) | 1 (Block)\n"
                            "score row 1: \"1. 04/11/94Harold Bexwick    350 350000\" | "
                            "\"1. X4/11/94Harold Bexwick    350 350000\"\n"
                            "cells (row column: . empty, # block, | wall mark):\n"
                            "   0  0: | (1) | . (0)\n"
                            "  21  3: . (0) | # (3)\n"
                            "4 fields and 2 cells differ\n");

    const auto json = sen({"diff", "@A.SEN", "@B.SEN", "--json"});
    EXPECT_EQ(json.code, 1);
    // JSON carries the bare numbers, where the text form adds a sign or a name to some values.
    EXPECT_NE(json.out.find("{\"field\": \"level\", \"a\": 0, \"b\": 5}"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("{\"field\": \"description\", \"a\": \"New Senerio                   \", \"b\": "
                            "\"Mine                          \"}"),
              std::string::npos);
    EXPECT_NE(json.out.find("{\"row\": 21, \"column\": 3, \"a\": 0, \"b\": 3}"), std::string::npos);
    EXPECT_NE(json.out.find("\"same\": false"), std::string::npos);
}

TEST_F(SenToolbox, DiffOfTheSameScenarioSaysSoWithStatusZero) {
    write("A.SEN", scenario_file());
    write("B.SEN", scenario_file());
    const auto same = sen({"diff", "@A.SEN", "@B.SEN"});
    EXPECT_EQ(same.code, 0);
    EXPECT_EQ(same.out, "the scenarios are the same\n");
    const auto json = sen({"diff", "@A.SEN", "@B.SEN", "--json"});
    EXPECT_EQ(json.code, 0);
    // Equal files still give both lists, empty, so a reader of the JSON finds the same keys either
    // way.
    EXPECT_NE(json.out.find("\"same\": true,\n  \"fields\": [],\n  \"cells\": []\n}"), std::string::npos) << json.out;
}

TEST_F(SenToolbox, DiffTellsSizesApartAndRefusesWhatItCannotRead) {
    write("A.SEN", scenario_file());
    Bytes longer = scenario_file();
    longer.push_back(std::byte{7});
    write("LONG.SEN", longer);
    const auto sizes = sen({"diff", "@A.SEN", "@LONG.SEN"});
    EXPECT_EQ(sizes.code, 1);
    EXPECT_NE(sizes.out.find("size: 1092 bytes | 1093 bytes\n"), std::string::npos) << sizes.out;
    // The 1092-byte file has no tail, so its side is an empty text; the added byte 7 is shown
    // escaped.
    EXPECT_NE(sizes.out.find("bytes past 1092: \"\" | \"\\x07\"\n"), std::string::npos) << sizes.out;

    write("P.PAL", formats::encode_palette_file(formats::default_palette_table()));
    const auto palette = sen({"diff", "@A.SEN", "@P.PAL"});
    EXPECT_EQ(palette.code, 1);
    EXPECT_NE(palette.err.find("not a scenario file: it is a palette file"), std::string::npos) << palette.err;
    // One operand, or a dash for both, is a usage error with status 2, kept apart from the 1 that
    // a difference or a wrong kind of file gives.
    EXPECT_EQ(sen({"diff", "@A.SEN"}).code, 2);
    EXPECT_EQ(sen({"diff", "-", "-"}).code, 2);
}

TEST_F(SenToolbox, GalleryDrawsEachPitAsRenderDoesInTheFoldersPalette) {
    formats::PaletteTable palette = formats::default_palette_table();
    // A colour unlike the default one proves that the sheet took the palette from the folder,
    // since the command line below names none.
    palette[7] = {63, 0, 0};  // the block image's fill, red
    write("DREVIN.PAL", formats::encode_palette_file(palette));
    Bytes level = scenario_file();
    formats::put_int16(level, cell_at(21, 1), 3);
    write("A.SEN", level);
    write("B.SEN", scenario_file());
    write("C.SEN", scenario_file());

    // Three levels in two columns leave the last place empty. Width is 8 + 2 * (132 + 8) = 288.
    // Each row takes 154 for the pit, 3 of gap, 8 of label and 8 of margin, 173 in all, so the
    // height is 8 + 2 * 173 = 354.
    const auto made = sen({"gallery", "@A.SEN", "@B.SEN", "@C.SEN", "--columns", "2", "-o", "@sheet.png"});
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_NE(made.err.find("(3 levels, 288 x 354, palette " + path("DREVIN.PAL") + ")"), std::string::npos)
        << made.err;
    tools::IndexedImage sheet(0, 0);
    std::string error;
    ASSERT_TRUE(tools::decode_indexed_png(as_bytes(read("sheet.png")), sheet, error)) << error;
    ASSERT_EQ(sheet.width, 288);
    ASSERT_EQ(sheet.height, 354);
    // Every level's picture is sen render's, pixel for pixel, in the
    // folder's colours: the first at (8, 8), the third below it.
    const tools::IndexedImage first = tools::render_pit(formats::decode_scenario(level).grid, palette);
    // C.SEN holds these same bytes. With two columns it opens the second row, 173 pixels below the
    // first picture.
    const tools::IndexedImage third = tools::render_pit(formats::decode_scenario(scenario_file()).grid, palette);
    for (int y = 0; y < tools::kPitHeight; ++y)
        for (int x = 0; x < tools::kPitWidth; ++x) {
            ASSERT_EQ(sheet.at(8 + x, 8 + y), first.at(x, y)) << x << "," << y;
            ASSERT_EQ(sheet.at(8 + x, 8 + 173 + y), third.at(x, y)) << x << "," << y;
        }
    // Palette files hold 6-bit levels, so the full 63 becomes 255 in the PNG.
    EXPECT_EQ(sheet.palette[7], (tools::Rgb{255, 0, 0}));
    // The name under the picture: lit pixels in the label's band.
    int lit = 0;
    // The band covers y 165 to 172 under the first picture. Counting pixels of index 255 shows
    // that something was written there, not which letters.
    for (int y = 8 + 154 + 3; y < 8 + 154 + 3 + 8; ++y)
        for (int x = 8; x < 8 + 132; ++x) lit += sheet.at(x, y) == 255;
    EXPECT_GT(lit, 20);
}

TEST_F(SenToolbox, GalleryWritesNoSheetWhenALevelCannotBeRead) {
    write("A.SEN", scenario_file());
    // A.SEN is readable and comes first, so the missing sheet shows that one bad level stops the
    // whole picture.
    const auto made = sen({"gallery", "@A.SEN", "@MISSING.SEN", "-o", "@sheet.png"});
    EXPECT_EQ(made.code, 1);
    EXPECT_NE(made.err.find("MISSING.SEN: cannot read"), std::string::npos) << made.err;
    EXPECT_FALSE(exists("sheet.png"));
    // A missing output name and a column count of 0 are both usage errors.
    EXPECT_EQ(sen({"gallery", "@A.SEN"}).code, 2);
    EXPECT_EQ(sen({"gallery", "@A.SEN", "-o", "@s.png", "--columns", "0"}).code, 2);
}

TEST_F(SenToolbox, FromTextIntoAFolderTurnsEveryTextBack) {
    write("A.SEN", scenario_file("one"));
    write("B.SEN", scenario_file("two"));
    ASSERT_EQ(sen({"to-text", "@A.SEN", "@B.SEN", "-d", "@texts"}).code, 0);
    const auto back = sen({"from-text", "@texts/A.txt", "@texts/B.txt", "-d", "@again"});
    ASSERT_EQ(back.code, 0) << back.err;
    // The output name is the text's name with its ending changed to a lower-case .sen, and the
    // bytes must equal the file the text was made from.
    EXPECT_EQ(read("again/A.sen"), read("A.SEN"));
    EXPECT_EQ(read("again/B.sen"), read("B.SEN"));
    EXPECT_NE(back.err.find("wrote " + path("again/B.sen") + " (1092 bytes)"), std::string::npos) << back.err;
    // Nothing is written over without --force; one bad text does not stop the others.
    write("texts/BAD.txt", "drevin scenario text 1\nlevel x\n");
    // A.txt fails because again/A.sen exists from the run before, and BAD.txt fails on its own
    // second line. Both messages from one run show that the first failure did not end it.
    const auto again = sen({"from-text", "@texts/A.txt", "@texts/BAD.txt", "-d", "@again"});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("again/A.sen"), std::string::npos) << again.err;
    EXPECT_NE(again.err.find("BAD.txt: line 2"), std::string::npos) << again.err;
    // Several texts need a folder to go to; without -d the command line is refused.
    EXPECT_EQ(sen({"from-text", "@texts/A.txt", "@texts/B.txt"}).code, 2);
}

}  // namespace
