// drevin fnt: the font's text form round trip, its errors and the sheet.
#include "formats/font_file.h"
#include "formats/image_file.h"
#include "support/support_files.h"
#include "tests/tools/tool_test_util.h"
#include "tools/fnt_text.h"

namespace {

using tools::Bytes;

// Turns font files into editable text and back, draws them as a sheet of glyphs, and checks both
// first through the library functions and then through the fnt commands. A font table is one flat
// array, and this index puts the code fastest, then the column, then the row: code 65, column 0,
// row 3 is 65 + 0 + 2304 = 2369. The tests poke single cells through it and look for the same
// numbers in the text or the sheet. The altered font built below is the shared input for the round
// trip, the text layout and the commands.
int cell(int code, int column, int row) { return code + 128 * column + 768 * row; }

// A valid font file with something in each place that glyph art alone cannot carry: cells outside
// the drawn 5 x 7 area, values other than 0 and 1, changed header words and bytes after the table.
// The text layout test spells out these exact values, so a change here must be made there too.
Bytes unusual_font() {
    auto table = formats::decode_font_file(support::drevin_font_file()).value();
    table[cell(65, 0, 3)] = 1;  // column 0: never drawn, still kept
    table[cell(66, 2, 0)] = 1;  // row 0
    table[cell(67, 3, 4)] = 2;  // not lit, not 0
    table[cell(127, 5, 7)] = -1;
    table[cell(10, 1, 1)] = 1;  // a glyph of one pixel
    Bytes file = formats::encode_font_file(table);
    // The table is encoded first and the header patched afterwards, in the finished bytes. 0xA000
    // does not fit a signed 16-bit word, hence the cast; the text form shows it unsigned, as
    // 40960.
    formats::put_int16(file, 1, static_cast<int16_t>(0xA000));
    formats::put_int16(file, 3, 42);
    // Forty bytes make the tail longer than one line of text: 32 bytes go on the first tail line
    // and 8 on the second.
    for (int i = 0; i < 40; ++i) file.push_back(static_cast<std::byte>(i));
    return file;
}

TEST(FontTextTest, FontsComeBackByteForByte) {
    for (const Bytes& file : {support::drevin_font_file(), unusual_font()}) {
        std::string error;
        auto text = tools::font_to_text(file, error);
        ASSERT_TRUE(text) << error;
        auto back = tools::font_from_text(*text, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(*back, file);
    }
}

// Drawn pixels are columns 1..5 of rows 1..7, so the lone pixel of code 10 at column 1, row 1 is
// the first character of its block. What the art cannot say follows as cell and tail lines.
TEST(FontTextTest, TheTextIsGlyphArtWithTheRestOnItsOwnLines) {
    std::string error;
    std::string text = tools::font_to_text(unusual_font(), error).value();
    EXPECT_TRUE(text.starts_with("drevin font text 1\nheader 253 40960 42\n")) << text;
    EXPECT_NE(text.find("\ncode 10\n#....\n.....\n.....\n.....\n.....\n.....\n.....\n"), std::string::npos);
    for (const char* line :
         {"\ncell 65 0 3 1\n", "\ncell 66 2 0 1\n", "\ncell 67 3 4 2\n", "\ncell 127 5 7 -1\n",
          "\ntail 000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f\ntail 2021222324252627\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("\ncode 32"), std::string::npos);  // a blank glyph has no block
}

TEST(FontTextTest, MistakesAreNamedWithTheirLine) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"", "empty: not a font text form"},
        {"code 1\n", "line 1: expected \"drevin font text 1\""},
        {"drevin font text 1\nheader 253 0\n", "line 2: expected \"header ID SEGMENT OFFSET\""},
        {"drevin font text 1\ncell 128 0 0 1\n", "line 2: expected \"cell CODE COLUMN ROW VALUE\""},
        {"drevin font text 1\ntail 0z\n", "line 2: expected bytes in hex"},
        {"drevin font text 1\n; c\ncode 3\n#####\n", "line 5: expected a row of five"},
        {"drevin font text 1\nglyph 3\n", "line 2: expected \"code N\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(tools::font_from_text(c.text, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error << "\nwanted: " << c.error;
    }
}

TEST(FontTextTest, OnlyAFontFileTurnsIntoText) {
    std::string error;
    Bytes palette = support::drevin_palette_file();
    EXPECT_FALSE(tools::font_to_text(palette, error));
    EXPECT_EQ(error, "not a font file: its length field is 869, expected 12288");
    // Cut after the header, so the length field still says 12288 while fewer bytes follow. This
    // reaches the second check, which the palette above never gets to.
    Bytes cut = support::drevin_font_file();
    cut.resize(5000);
    EXPECT_FALSE(tools::font_to_text(cut, error));
    EXPECT_EQ(error, "not a font file: it is shorter than its header says");
}

TEST(FontSheetTest, GlyphsInBoxesSixteenARow) {
    formats::GlyphTable table{};
    table[cell(0, 1, 1)] = 1;
    table[cell(17, 5, 7)] = 1;
    table[cell(17, 4, 7)] = 2;  // only 1 is lit
    // Each box is 7 x 9 pixels, so 16 across and 8 down give 112 x 72. Code 17 is box 1 of row 1
    // and starts at (7, 9); its cell at column 5, row 7 lands on (12, 16). Value 2 in the sheet
    // marks the lines between glyphs.
    tools::IndexedImage sheet = tools::font_sheet(table);
    EXPECT_EQ(sheet.width, 112);
    EXPECT_EQ(sheet.height, 72);
    EXPECT_EQ(sheet.at(1, 1), 1);
    EXPECT_EQ(sheet.at(2, 1), 0);
    EXPECT_EQ(sheet.at(0, 0), 2);
    EXPECT_EQ(sheet.at(7 + 5, 9 + 7), 1);  // code 17: second row, second box
    EXPECT_EQ(sheet.at(7 + 4, 9 + 7), 0);
    EXPECT_EQ(sheet.at(7 + 6, 9 + 7), 2);
}

class FntCommandTest : public tool_test::ToolFolder {};

TEST_F(FntCommandTest, TextFormAndRenderThroughTheCommands) {
    write("a.fnt", unusual_font());
    ASSERT_EQ(fnt({"to-text", "@a.fnt", "-o", "@a.txt"}).code, 0);
    ASSERT_EQ(fnt({"from-text", "@a.txt", "-o", "@b.fnt"}).code, 0);
    EXPECT_EQ(read("b.fnt"), read("a.fnt"));
    // Scale 3 turns the 112 x 72 sheet into the 336 x 216 that the message reports.
    auto rendered = fnt({"render", "@a.fnt", "--scale", "3", "-o", "@a.png"});
    ASSERT_EQ(rendered.code, 0) << rendered.err;
    // What it wrote is a message: on the standard error, and not with --quiet.
    EXPECT_EQ(rendered.err, "wrote " + path("a.png") + " (336 x 216)\n");
    EXPECT_EQ(rendered.out, "");
    auto quiet = fnt({"render", "@a.fnt", "-o", "@q.png", "--quiet"});
    EXPECT_EQ(quiet.code, 0);
    EXPECT_EQ(quiet.out + quiet.err, "");
    auto missing = fnt({"render", "@none.fnt", "-o", "@b.png"});
    EXPECT_EQ(missing.code, tools::kExitBadFile);
    EXPECT_NE(missing.err.find(path("none.fnt") + ": cannot read"), std::string::npos);
}

}  // namespace
