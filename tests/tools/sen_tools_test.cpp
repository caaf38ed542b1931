// drevin sen: the text form's round trip, its errors, the check's findings,
// the render and the show.
#include <algorithm>
#include <functional>

#include "formats/default_palette.h"
#include "formats/image_file.h"
#include "formats/scenario.h"
#include "tests/tools/tool_test_util.h"
#include "tools/png_image.h"
#include "tools/sen_check.h"
#include "tools/sen_render.h"
#include "tools/sen_text.h"

namespace {

using tool_test::as_bytes;
using tool_test::as_string;
using tools::Bytes;

// Checks the scenario text form, the checker and the pit renderer by direct calls, then the sen
// commands built on them through files in a test folder. Most tests start from startup_file, a
// valid 1092-byte scenario, and damage or alter it at byte offsets with put and cell_at.
// unusual_files collects harder inputs for the round trip, and one command test takes an entry
// from it by position. Expected messages, offsets, colours and pixels are written out, so a change
// of wording or layout in the tools shows up here.
std::size_t cell_at(int row, int column) { return 2 * static_cast<std::size_t>(15 * row + column); }

// The offset counts bytes from the start of the file, whether from cell_at or a header field:
// level is at 840, block type at 842, the reserved word at 844 and sound at 846.
void put(Bytes& file, std::size_t at, int16_t value) { formats::put_int16(file, at, value); }

// What a save of the editor's start-up state writes.
Bytes startup_file() {
    formats::Scenario scenario;
    for (int row = 0; row <= 22; ++row) scenario.grid[row][0] = scenario.grid[row][11] = 1;
    for (int column = 0; column <= 11; ++column) scenario.grid[22][column] = 1;
    scenario.header.description = formats::fixed_text<30>("New Senerio");
    scenario.header.palette_name = formats::fixed_text<20>("drevin.pal");
    auto bytes = formats::encode_scenario(scenario);
    // Copied into Bytes because the tests grow and shrink the file as well as patch it.
    return Bytes(bytes.begin(), bytes.end());
}

// The name only labels a failure; entries may share one, and the trace adds the size to tell them
// apart.
struct NamedFile {
    const char* name;
    Bytes bytes;
};

// Inputs the round trip must keep although an editor would not normally save them. Order matters:
// TextFormThroughTheCommands uses the entry at index 2, so new ones belong at the end.
std::vector<NamedFile> unusual_files() {
    std::vector<NamedFile> files;
    files.push_back({"start-up", startup_file()});
    Bytes values = startup_file();
    // The pairs 9 and 10, 35 and 36, 61 and 62 sit where the cell character changes kind: digit,
    // small letter, capital, then '*' with a cell line of its own. Counting a as 10 and A as 36
    // gives the c for 12 and E for 40 seen in the next test but one. The rest are the int16 limits
    // and other values with no character.
    const int16_t odd[] = {2, 4, 9, 10, 35, 36, 61, 62, -1, -32768, 32767, 1000};
    // Each value goes two rows down and one column right of the last, from (0,3) to (22,14). So -1
    // lands on the right wall at (16,11) and the last three lie outside the pit.
    for (std::size_t i = 0; i < std::size(odd); ++i)
        put(values, cell_at(static_cast<int>(i) * 2, 3 + static_cast<int>(i) % 12), odd[i]);
    put(values, 840, -7);
    put(values, 844, 4242);  // the reserved word
    files.push_back({"odd cells and fields", values});
    Bytes texts = startup_file();
    // The quote and backslash collide with the quoting of the text form, and 0x01, 0x7f and 0xff
    // are not printable; all must survive at offset 810, where the description starts.
    const std::string description = "\"q\\ \x01\x7f\xff~ end";
    std::copy(description.begin(), description.end(), reinterpret_cast<char*>(texts.data()) + 810);
    // Offset 848 is the first byte of the palette name, which makes the name start with a zero
    // byte.
    texts[848] = std::byte{0};
    texts[870] = std::byte{0x5a};  // filler
    texts[900] = std::byte{'\n'};  // a score row
    files.push_back({"texts, filler and scores", texts});
    Bytes longer = startup_file();
    // The cast keeps the low 8 bits, so i = 37 gives 259 - 256 = 3 and the tail runs through high
    // and low byte values.
    for (int i = 0; i < 100; ++i) longer.push_back(static_cast<std::byte>(i * 7));
    files.push_back({"100 bytes of tail", longer});
    // The cuts fall at nothing, in the middle of the first cell, one byte before and exactly at
    // the end of the palette name (848 + 20 = 868), and one byte short of a whole file.
    for (std::size_t size : {0, 1, 867, 868, 1091}) {
        Bytes shorter = values;
        shorter.resize(size);
        files.push_back({"shorter", shorter});
    }
    return files;
}

TEST(ScenarioTextTest, EveryFileComesBackByteForByte) {
    for (const NamedFile& file : unusual_files()) {
        SCOPED_TRACE(std::string(file.name) + ", " + std::to_string(file.bytes.size()) + " bytes");
        std::string text = tools::scenario_to_text(file.bytes);
        std::string error;
        auto back = tools::scenario_from_text(text, error);
        // The error and the text are printed on failure, since the text is what must be read to
        // find the fault.
        ASSERT_TRUE(back) << error << "\n" << text;
        EXPECT_EQ(*back, file.bytes);
    }
}

TEST(ScenarioTextTest, ShowsThePitOneCharacterACell) {
    Bytes file = startup_file();
    put(file, cell_at(2, 1), 3);
    put(file, cell_at(2, 2), 7);
    put(file, cell_at(2, 3), 12);
    put(file, cell_at(2, 4), 40);
    put(file, cell_at(2, 5), -3);
    std::string text = tools::scenario_to_text(file);
    // Rows 0 to 2 of the pit: 3 is '#', 7 its own digit, 12 is c, 40 is E, and -3 has no
    // character, so it shows as '*' and its value stands in the cell line checked next.
    EXPECT_NE(text.find("\npit\n|..........|...\n|..........|...\n|#7cE*.....|...\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ncell 2 5 -3\n"), std::string::npos);
    // The floor, row 22, followed by the first row below it.
    EXPECT_NE(text.find("\n||||||||||||...\n...............\n"), std::string::npos);
    EXPECT_NE(text.find("\ndescription \"New Senerio                   \"\n"), std::string::npos);
    EXPECT_NE(text.find("\nscore 1 \"1. 04/11/94Harold Bexwick    350 350000\"\n"), std::string::npos);
    EXPECT_EQ(text.find("filler"), std::string::npos);  // all 0: not written
}

TEST(ScenarioTextTest, LeftOutScoreRowsAndFillerAreTheEditorsOwn) {
    std::string text = tools::scenario_to_text(startup_file());
    std::string trimmed;
    std::istringstream lines(text);
    // Dropping the score lines is enough, because the filler of this file is all 0 and has no line
    // to begin with.
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("score ")) trimmed += line + "\n";
    std::string error;
    auto back = tools::scenario_from_text(trimmed, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, startup_file());
}

TEST(ScenarioTextTest, MistakesAreNamedWithTheirLine) {
    const std::string good = tools::scenario_to_text(startup_file());
    // Swaps the first match only, so the pit row patterns below change row 0.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        std::size_t at = text.find(from);
        // EXPECT does not end the lambda; if the pattern is gone, replace is called with npos and
        // throws std::out_of_range, after this has named the pattern.
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Case {
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"", "empty: not a scenario text form"},
        {"level 0\n", "line 1: expected \"drevin scenario text 1\""},
        {replaced("level 0\n", "level 99999\n"), "line 3: expected a whole number from -32768 to 32767"},
        {replaced("level 0\n", "level x\n"), "line 3: expected a whole number"},
        {replaced("level 0\n", ""), "the line \"level\" is missing"},
        {replaced("sound 0\n", "sound 0\nsound 1\n"), "line 7: \"sound\" given twice"},
        // A longer description is cut with a warning; a longer palette name is a mistake.
        {replaced("palette \"drevin.pal          \"", "palette \"drevin.pal           x\""),
         "line 7: the text has 22 bytes, the field 20"},
        {replaced("palette \"drevin.pal          \"", "palette drevin.pal"),
         "line 7: expected a text in double quotes"},
        {replaced("|..........|...\n|", "|....?.....|...\n|"), "line 9: '?' is not a cell character"},
        {replaced("|..........|...\n|", "|....*.....|...\n|"),
         "line 9: '*' at column 5 needs a line \"cell 0 5 VALUE\""},
        {replaced("|..........|...\n|", "|.........|...\n|"), "line 9: expected pit row 0: 15 cell characters"},
        {replaced("score 1", "score 6"), "expected \"score N\" with N from 1 to 5"},
        {replaced("350 350000\"\nscore 2", "350 35000\"\nscore 2"), "expected a text of exactly 39 bytes"},
        {good + "cell 3 3 5\n", "a cell line gives row 3 column 3, which the pit does not show as '*'"},
        {good + "frob 1\n", "unknown line \"frob\""},
        {good + "size 2000\n", "expected a size from 0 to 1091"},
        {good + "tail 0g\n", "expected bytes in hex"},
        {good + "tail 00\nsize 5\n", "a shorter file (\"size\") cannot have a tail"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(tools::scenario_from_text(c.text, error)) << c.error;
        // A substring is enough, so some cases leave out the line number or the end of the
        // message.
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error << "\nwanted: " << c.error;
    }
}

TEST(ScenarioCheckTest, AFileTheEditorSavedIsClean) {
    EXPECT_TRUE(tools::check_scenario(startup_file()).empty());
    // Nine blocks is the most a row may hold, so this is the fullest pit that must give no
    // finding.
    Bytes full = startup_file();  // Fill pit: nine blocks in every row
    for (int row = 2; row <= 21; ++row)
        for (int column = 1; column <= 9; ++column) put(full, cell_at(row, column), 3);
    EXPECT_TRUE(tools::check_scenario(full).empty());
}

TEST(ScenarioCheckTest, FindingsOnDamagedFiles) {
    struct Case {
        const char* what;
        // Takes the file by reference so that a case can resize it as well as change bytes.
        std::function<void(Bytes&)> damage;
        // The complete list in order, each entry an offset and a message; an empty list means the
        // damage must pass.
        std::vector<tools::Finding> findings;
    };
    const std::vector<Case> cases = {
        {"short",
         [](Bytes& f) { f.resize(1000); },
         {{1000, "the file ends here after 1000 bytes; a scenario file has 1092"}}},
        {"long", [](Bytes& f) { f.resize(1100); }, {{1092, "8 bytes past the 1092 of a scenario file"}}},
        {"wall mark",
         [](Bytes& f) { put(f, cell_at(5, 11), 3); },
         {{cell_at(5, 11), "cell row 5 column 11 is a wall mark holding 3, expected 1"}}},
        {"no wall marks (saved after New)",
         [](Bytes& f) {
             // All 56 marks are cleared: 23 rows on two sides, plus 10 more in the floor. They
             // must yield one finding at offset 0 and not one for each mark.
             for (int r = 0; r <= 22; ++r) put(f, cell_at(r, 0), 0), put(f, cell_at(r, 11), 0);
             for (int c = 0; c <= 11; ++c) put(f, cell_at(22, c), 0);
         },
         {{0, "the wall marks (columns 0 and 11 of rows 0..22, row 22) are all 0, expected 1"}}},
        {"cell value",
         [](Bytes& f) { put(f, cell_at(7, 4), 2); },
         {{cell_at(7, 4), "cell row 7 column 4 holds 2, expected 0 (empty) or 3 (block)"}}},
        {"outside the pit",
         [](Bytes& f) { put(f, cell_at(25, 13), 3); },
         {{cell_at(25, 13), "cell row 25 column 13, outside the pit, holds 3, expected 0"}}},
        {"ten blocks",
         [](Bytes& f) {
             // One block over the limit. The finding points at column 1 of the row, offset 2 *
             // (315 + 1) = 632.
             for (int c = 1; c <= 10; ++c) put(f, cell_at(21, c), 3);
         },
         {{cell_at(21, 1), "row 21 holds 10 blocks, at most 9 are allowed"}}},
        {"ten blocks in row 1 are not in the editable area",
         [](Bytes& f) {
             // The same ten blocks in row 1 pass, so the limit does not apply there.
             for (int c = 1; c <= 10; ++c) put(f, cell_at(1, c), 3);
         },
         {}},
        {"level", [](Bytes& f) { put(f, 840, 10); }, {{840, "level is 10, expected 0..9"}}},
        {"negative level", [](Bytes& f) { put(f, 840, -1); }, {{840, "level is -1, expected 0..9"}}},
        {"block type", [](Bytes& f) { put(f, 842, 2); }, {{842, "block type is 2, expected 0..1"}}},
        {"sound", [](Bytes& f) { put(f, 846, -1); }, {{846, "sound is -1, expected 0..1"}}},
        {"description",
         [](Bytes& f) {
             // Characters count from 1 at offset 810: 812 is the third and 839 the thirtieth and
             // last.
             f[812] = std::byte{0};
             f[839] = std::byte{0xE9};
         },
         {{812, "description character 3 is the byte 0x00, not a printable character"},
          {839, "description character 30 is the byte 0xe9, not a printable character"}}},
        {"reserved word and palette name are the game's business",
         [](Bytes& f) {
             put(f, 844, 77);
             f[850] = std::byte{0};
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = startup_file();
        c.damage(file);
        // Comparing whole lists also catches extra findings that one piece of damage might set
        // off.
        EXPECT_EQ(tools::check_scenario(file), c.findings);
    }
}

class SenCommandTest : public tool_test::ToolFolder {};

TEST_F(SenCommandTest, CheckExitCodesAndLines) {
    write("good.sen", startup_file());
    Bytes bad = startup_file();
    put(bad, 846, 5);
    write("bad.sen", bad);

    auto clean = sen({"check", "@good.sen"});
    EXPECT_EQ(clean.code, 0);
    EXPECT_EQ(clean.out, path("good.sen") + ": ok\n");

    auto found = sen({"check", "@good.sen", "@bad.sen"});
    EXPECT_EQ(found.code, 1);
    EXPECT_NE(found.out.find(path("bad.sen") + ": offset 846: sound is 5, expected 0..1\n"), std::string::npos);

    auto unreadable = sen({"check", "@bad.sen", "@missing.sen"});
    // bad.sen has a finding too, but the file that cannot be read decides the status.
    EXPECT_EQ(unreadable.code, tools::kExitBadFile);
    EXPECT_NE(unreadable.err.find(path("missing.sen") + ": cannot read"), std::string::npos) << unreadable.err;
}

TEST_F(SenCommandTest, TextFormThroughTheCommands) {
    // Index 2 is the entry with odd texts, filler and scores, the hardest one for quoting.
    Bytes file = unusual_files()[2].bytes;
    write("a.sen", file);
    // Without an output name the text goes to standard output, from where the test saves it for
    // from-text.
    auto text = sen({"to-text", "@a.sen"});
    ASSERT_EQ(text.code, 0) << text.err;
    write("a.txt", text.out);
    ASSERT_EQ(sen({"from-text", "@a.txt", "-o", "@b.sen"}).code, 0);
    EXPECT_EQ(read("b.sen"), as_string(file));

    write("broken.txt", std::string("drevin scenario text 1\nlevel 0\n"));
    auto broken = sen({"from-text", "@broken.txt", "-o", "@c.sen"});
    EXPECT_EQ(broken.code, 1);
    EXPECT_NE(broken.err.find(path("broken.txt") + ": the line \"description\" is missing"), std::string::npos)
        << broken.err;
    // A text that fails to parse must not leave an output file behind.
    EXPECT_FALSE(exists("c.sen"));
}

TEST_F(SenCommandTest, ShowGivesHeaderPitAndScores) {
    Bytes file = startup_file();
    put(file, 842, 1);
    put(file, cell_at(21, 10), 3);
    write("a.sen", file);
    auto shown = sen({"show", "@a.sen"});
    ASSERT_EQ(shown.code, 0);
    // Fragments rather than the whole output: header lines with their named values, pit rows with
    // their number in front, and the last score row, which nothing here sets.
    for (const char* part :
         {"description: \"New Senerio                   \"\n", "block type:  1 (Block)\n", "sound:       0 (On)\n",
          " 21 |.........#|...\n", " 22 ||||||||||||...\n", "  5 \"5. 04/21/94Ol' Rufus         390 390000\"\n"})
        EXPECT_NE(shown.out.find(part), std::string::npos) << part << "\n" << shown.out;

    auto json = sen({"show", "@a.sen", "--json"});
    ASSERT_EQ(json.code, 0);
    EXPECT_NE(json.out.find("\"block_type\": 1,"), std::string::npos) << json.out;
    // Row 21 as raw values, all 15 cells: wall 1, the block 3 in column 10, wall 1, then the three
    // cells outside the pit.
    EXPECT_NE(json.out.find("[1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0, 0, 0]"), std::string::npos);

    // A quote and a byte above 127 in the description: escaped for each
    // reader; JSON gives the byte's character in code page 437 (0xE9 is Θ).
    file[810] = std::byte{'"'};
    // The two bytes replace the first two letters of the description, so both outputs go on with
    // its third letter, w.
    file[811] = std::byte{0xE9};
    write("a.sen", file);
    EXPECT_NE(sen({"show", "@a.sen"}).out.find("description: \"\\\"\\xe9w Senerio"), std::string::npos);
    EXPECT_NE(sen({"show", "@a.sen", "--json"}).out.find("\"description\": \"\\\"\\u0398w Senerio"), std::string::npos);
}

// The recipe of the block and wall images, cell by cell of an 11 x 7 box.
int recipe(int fill, int edge, int shade, int column, int row) {
    // The order of these tests settles the corners: the top row is edge from end to end, even at
    // column 0, and the bottom row is shade even at column 10. What is left for fill is columns 1
    // to 9 of rows 1 to 5, 45 pixels.
    if (row == 0) return edge;
    if (row == 6 || column == 0) return shade;
    return column == 10 ? edge : fill;
}

TEST(ScenarioRenderTest, WallsFloorAndBlocksAsTheEditorDrawsThem) {
    Bytes file = startup_file();
    put(file, cell_at(2, 1), 3);
    put(file, cell_at(1, 10), -4);  // any non-zero value is a block
    put(file, cell_at(0, 5), 3);    // row 0 is never drawn
    put(file, cell_at(23, 5), 3);   // nor the rows under the floor
    auto grid = formats::decode_scenario(file).grid;
    tools::IndexedImage picture = tools::render_pit(grid, formats::default_palette_table());
    // 12 columns of 11 pixels, walls included, and 22 rows of 7, since row 0 is left out.
    ASSERT_EQ(picture.width, 132);
    ASSERT_EQ(picture.height, 154);
    // Lets the checks use screen positions. A cell's box starts at x = 132 + 11 * column and y =
    // 28 + 7 * (row - 1), so block (2,1) is at (143,35) and the floor, row 22, at y = 175.
    auto screen = [&](int x, int y) { return picture.at(x - tools::kPitLeft, y - tools::kPitTop); };
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 11; ++column) {
            EXPECT_EQ(screen(132 + column, 28 + row), recipe(126, 127, 123, column, row));   // left wall, top
            EXPECT_EQ(screen(253 + column, 175 + row), recipe(126, 127, 123, column, row));  // right wall, bottom
            EXPECT_EQ(screen(143 + column, 175 + row), recipe(126, 127, 123, column, row));  // floor, first
            EXPECT_EQ(screen(143 + column, 35 + row), recipe(7, 8, 5, column, row));         // block (2,1)
            EXPECT_EQ(screen(242 + column, 28 + row), recipe(7, 8, 5, column, row));         // block (1,10)
        }
    // Index 7 is the fill of a block and is not used by the walls. Any block drawn from row 0 or
    // below the floor would add 45 to the count.
    int blocks = static_cast<int>(std::count(picture.pixels.begin(), picture.pixels.end(), 7));
    EXPECT_EQ(blocks, 2 * 9 * 5);  // only the two visible blocks
}

TEST(ScenarioRenderTest, ColoursComeFromThePaletteWithRegisterZeroBlack) {
    formats::PaletteTable table{};
    table[0] = {63, 63, 63};
    // Register 0 is given white here, so black in the result cannot come from the table.
    table[7] = {63, 32, 1};
    table[8] = {64 + 10, 0, 0};  // the DAC keeps the low 6 bits
    auto colours = tools::editor_colours(table);
    EXPECT_EQ(colours[0], (tools::Rgb{0, 0, 0}));
    // The expected levels fit v * 4 + v / 16: 63 gives 252 + 3, 32 gives 128 + 2, and 1 gives 4.
    // For colour 8, 74 keeps only its low 6 bits, 10, which gives 40.
    EXPECT_EQ(colours[7], (tools::Rgb{255, 130, 4}));
    EXPECT_EQ(colours[8], (tools::Rgb{40, 0, 0}));
}

TEST_F(SenCommandTest, RenderWritesAScaledPng) {
    write("a.sen", startup_file());
    auto result = sen({"render", "@a.sen", "--scale", "2", "-o", "@a.png"});
    ASSERT_EQ(result.code, 0) << result.err;
    tools::IndexedImage image(0, 0);
    std::string error;
    ASSERT_TRUE(tools::decode_indexed_png(as_bytes(read("a.png")), image, error)) << error;
    // Twice the 132 x 154 of the plain picture.
    EXPECT_EQ(image.width, 264);
    EXPECT_EQ(image.height, 308);
    // Each pixel becomes a 2 x 2 square, so (0,0) and (1,1) both show the top left edge pixel of
    // the wall, and (0,2) shows the shade pixel below it.
    EXPECT_EQ(image.at(0, 0), 127);
    EXPECT_EQ(image.at(1, 1), 127);
    EXPECT_EQ(image.at(0, 2), 123);

    EXPECT_EQ(sen({"render", "@a.sen", "--scale", "0", "-o", "@b.png"}).code, tools::kExitTrouble);
    // The length is passed because the text holds zero bytes, where a plain C string would end.
    write("short.pal", std::string("\xfd\0\0\0\0\x65\x03", 7));
    auto bad_palette = sen({"render", "@a.sen", "--palette", "@short.pal", "-o", "@b.png"});
    EXPECT_NE(bad_palette.code, 0);
    EXPECT_NE(bad_palette.err.find(path("short.pal")), std::string::npos);
    // Both failed runs above were given this name, so neither may have written a picture.
    EXPECT_FALSE(exists("b.png"));
}

}  // namespace
