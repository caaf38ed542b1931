// drevin pal: the paint programs' palette layouts, the round trips through
// them, the import's notes, the check's findings and the diff.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "formats/default_palette.h"
#include "formats/image_file.h"
#include "formats/palette_file.h"
#include "tests/tools/tool_test_util.h"
#include "tools/pal_convert.h"

namespace {

using tool_test::as_bytes;
using tool_test::as_string;
using tools::Bytes;
using tools::Rgb;

// Every 6-bit value appears in every component somewhere.
formats::PaletteTable every_value_table() {
    formats::PaletteTable table{};
    // Red and blue run through all 64 values in the first 64 entries, upwards and downwards. Green
    // does so too, in another order, because 7 and 64 share no factor. Entry 1 is 1 10 62, so
    // swapped components would show.
    for (int n = 0; n < 145; ++n)
        table[n] = {static_cast<int16_t>(n % 64), static_cast<int16_t>((n * 7 + 3) % 64),
                    static_cast<int16_t>(63 - n % 64)};
    return table;
}

TEST(PaletteScaleTest, SixBitsToEightAndBack) {
    // The pairs fit v * 4 + v / 16 in whole numbers: 16 gives 64 + 1 = 65 and 62 gives 248 + 3 =
    // 251. The added part is what lets 63 reach 255 and not stop at 252.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 4}, {15, 60}, {16, 65}, {32, 130}, {62, 251}, {63, 255}};
    for (auto [six, eight] : cases) EXPECT_EQ(tools::to_8bit(static_cast<int16_t>(six)), eight) << six;
    // Going to 8 bits and back must return every value unchanged; the round trips through the
    // paint programs' files depend on it.
    for (int v = 0; v < 64; ++v) EXPECT_EQ(tools::to_6bit(tools::to_8bit(static_cast<int16_t>(v))), v);
    // The way back rounds down: 3 / 4 gives 0, though 1, shown as 4, would be nearer.
    EXPECT_EQ(tools::to_6bit(3), 0);
    EXPECT_EQ(tools::to_6bit(254), 63);
}

TEST(PaletteLayoutTest, GimpPalette) {
    formats::PaletteTable table{};
    table[1] = {63, 32, 1};
    std::string gpl = tools::export_gpl(table, "DREVIN");
    EXPECT_TRUE(
        gpl.starts_with("GIMP Palette\nName: DREVIN\nColumns: 16\n#\n"
                        "  0   0   0\tentry 0\n"
                        "255 130   4\tentry 1\n"
                        "  0   0   0\tentry 2\n"))
        << gpl;
    EXPECT_TRUE(gpl.ends_with("  0   0   0\tentry 144\n"));
    // Four lines of header and then one line for each entry.
    EXPECT_EQ(std::count(gpl.begin(), gpl.end(), '\n'), 4 + 145);
}

TEST(PaletteLayoutTest, JascPalette) {
    formats::PaletteTable table{};
    table[144] = {63, 32, 1};
    std::string jasc = tools::export_jasc(table);
    EXPECT_TRUE(jasc.starts_with("JASC-PAL\r\n0100\r\n145\r\n0 0 0\r\n0 0 0\r\n")) << jasc;
    EXPECT_TRUE(jasc.ends_with("0 0 0\r\n255 130 4\r\n"));
    // The three extra lines are the signature, the version and the colour count.
    EXPECT_EQ(std::count(jasc.begin(), jasc.end(), '\n'), 3 + 145);
}

TEST(PaletteLayoutTest, AdobeColourTableWithItsCountTrailer) {
    formats::PaletteTable table{};
    table[0] = {1, 2, 3};
    table[144] = {63, 32, 1};
    Bytes act = tools::export_act(table);
    // The table always has room for 256 colours of three bytes, 768 in all, and four bytes follow
    // it.
    ASSERT_EQ(act.size(), 772u);
    EXPECT_EQ(act[0], std::byte{4});
    EXPECT_EQ(act[1], std::byte{8});
    EXPECT_EQ(act[2], std::byte{12});
    // Entry 144 starts at 3 * 144 = 432.
    EXPECT_EQ(act[432], std::byte{255});
    EXPECT_EQ(act[433], std::byte{130});
    EXPECT_EQ(act[434], std::byte{4});
    // From 435 on are the places of entries 145 to 255, which the game's palette does not have;
    // they are filled with zeros.
    for (std::size_t i = 435; i < 768; ++i) ASSERT_EQ(act[i], std::byte{0}) << i;
    // The count is stored high byte first: 0 * 256 + 145.
    EXPECT_EQ(act[768], std::byte{0});
    EXPECT_EQ(act[769], std::byte{145});
    EXPECT_EQ(act[770], std::byte{0xFF});
    EXPECT_EQ(act[771], std::byte{0xFF});
}

TEST(PaletteLayoutTest, HexList) {
    formats::PaletteTable table{};
    table[1] = {63, 32, 1};
    std::string hex = tools::export_hex(table);
    EXPECT_TRUE(hex.starts_with("000000\nff8204\n000000\n")) << hex;
    // Six digits and a newline make 7 bytes a line, with no header and nothing after the last
    // entry.
    EXPECT_EQ(hex.size(), 7u * 145);
}

TEST(PaletteLayoutTest, PaintNetText) {
    formats::PaletteTable table{};
    table[1] = {63, 32, 1};
    const std::string text = tools::export_paint_net(table);
    // Each colour has FF in front of its red. Entry 1 is the only one that is not black, so this
    // match can begin only at entry 0.
    const auto body = text.find("\nFF000000\nFFFF8204\nFF000000\n");
    ASSERT_NE(body, std::string::npos) << text;
    EXPECT_EQ(text[0], ';');  // comment lines first, as paint.net writes them
    // The match starts at the newline before the first colour, hence the 1 taken off. What remains
    // must be 145 lines of eight digits and a newline, so nothing may follow the last one.
    EXPECT_EQ(text.size() - body - 1, 9u * 145);
}

TEST(PaletteLayoutTest, SwatchSheet) {
    tools::IndexedImage sheet = tools::palette_swatches(every_value_table());
    // Sixteen swatches of 16 pixels make a row of 256. Nine rows hold 144 entries and the 145th
    // needs a tenth, which gives the height of 160.
    EXPECT_EQ(sheet.width, 256);
    EXPECT_EQ(sheet.height, 160);
    EXPECT_EQ(sheet.at(16 * 3 + 5, 16 * 2 + 9), 35);  // entry 35: row 2, column 3
    // This corner is row 9, column 15, which would be entry 159. Places with no entry share the
    // one extra index after the last entry.
    EXPECT_EQ(sheet.at(255, 159), 145);               // past entry 144: the grey
    EXPECT_EQ(sheet.palette[35], tools::to_8bit(every_value_table()[35]));
}

class PalCommandTest : public tool_test::ToolFolder {};

TEST_F(PalCommandTest, RoundTripsThroughEveryFormatByteForByte) {
    // This table takes every 6-bit value through every format, so one value scaled badly anywhere
    // breaks the comparison.
    Bytes original = formats::encode_palette_file(every_value_table());
    write("a.pal", original);
    for (const char* format : {"gpl", "jasc", "act", "paint.net", "hex"}) {
        SCOPED_TRACE(format);
        std::string exported = std::string("a.") + format, back = std::string("back-") + format + ".pal";
        auto out = pal({"export", "@a.pal", "--to", format, "-o", "@" + exported});
        ASSERT_EQ(out.code, 0) << out.err;
        // Import is not told the format; it has to find it out from the file it is given.
        auto in = pal({"import", "@" + exported, "-o", "@" + back, "--quiet"});
        ASSERT_EQ(in.code, 0) << in.err;
        EXPECT_EQ(in.err, "");  // nothing lost, nothing to say
        EXPECT_EQ(read(back), as_string(original));
    }
}

TEST_F(PalCommandTest, ImportSaysWhatItLeavesOutAndWhatLosesPrecision) {
    // 768 bytes are a colour table without the four bytes that can give a count, so all 256
    // colours count as present.
    Bytes act(768, std::byte{0});
    act[0] = std::byte{1};        // entry 0 red 1: becomes 0
    // A 9 would lose precision too, as it becomes 2, which is 8 in 8 bits. The note below still
    // counts one rounded colour, because entries left out are not counted.
    act[3 * 200] = std::byte{9};  // past entry 144: left out
    write("big.act", act);
    auto big = pal({"import", "@big.act", "-o", "@big.pal"});
    ASSERT_EQ(big.code, 0) << big.err;
    EXPECT_NE(big.err.find("256 colours: the first 145 are taken, the other 111 left out"), std::string::npos)
        << big.err;
    EXPECT_NE(big.err.find("1 colour was rounded to the game's 6 bits a component (the first: entry 0, 1 0 0, "
                           "becomes 0 0 0 (6-bit), which is 0 0 0 in 8 bits)"),
              std::string::npos)
        << big.err;

    // These colours fit 6 bits exactly: 255 is 63, 8 is 2 and 4 is 1. The second line has no name
    // and starts with spaces, and both must be accepted.
    write("few.gpl", std::string("GIMP Palette\nName: few\n#\n255 255 255 white\n  8 4 0\n"));
    auto few = pal({"import", "@few.gpl", "-o", "@few.pal"});
    ASSERT_EQ(few.code, 0) << few.err;
    EXPECT_NE(few.err.find("only 2 colours: entries 2..144 are black"), std::string::npos) << few.err;
    auto table = formats::decode_palette_file(as_bytes(read("few.pal")));
    ASSERT_TRUE(table);
    EXPECT_EQ((*table)[0].red, 63);
    EXPECT_EQ((*table)[1].red, 2);
    EXPECT_EQ((*table)[1].green, 1);
    EXPECT_EQ((*table)[2].red, 0);
    EXPECT_EQ(read("few.pal").size(), 876u);
}

TEST_F(PalCommandTest, ImportRefusesWhatItCannotRead) {
    struct Case {
        std::string contents;
        std::string error;
    };
    // The last case has a full table, then a count of 1 * 256 + 1 = 257, more than the table can
    // hold. 771 bytes fit neither the 768 nor the 772 byte form. The length 4 is given so that the
    // string does not depend on a closing zero.
    const std::vector<Case> cases = {
        {"GIMP Palette\n1 2\n", "line 2: expected three numbers 0..255"},
        {"GIMP Palette\n1 2 256\n", "line 2: expected three numbers 0..255"},
        {"JASC-PAL\r\n0100\r\n3\r\n1 2 3\r\n", "announces 3 colours but holds 1"},
        {"JASC-PAL\r\n0200\r\n", "line 2: expected the version \"0100\""},
        {std::string(771, 'x'), "not a palette this tool knows"},
        {std::string(768, '\0') + std::string("\x01\x01\xff\xff", 4), "offset 768: the colour count is 257"},
    };
    for (const Case& c : cases) {
        // The file has no extension, so only its contents can tell import what it is.
        write("in", c.contents);
        auto result = pal({"import", "@in", "-o", "@out.pal"});
        EXPECT_EQ(result.code, 1);
        EXPECT_NE(result.err.find(path("in") + ": "), std::string::npos);
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
        EXPECT_FALSE(exists("out.pal"));
    }
}

TEST_F(PalCommandTest, ExportRefusesComponentsOutsideTheRange) {
    formats::PaletteTable table{};
    // 64 is the first value past the range. The encoder stores it as it is, so it is export that
    // has to refuse it.
    table[9].blue = 64;
    write("a.pal", formats::encode_palette_file(table));
    auto result = pal({"export", "@a.pal", "--to", "gpl", "-o", "@a.gpl"});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("entry 9 blue is 64, outside 0..63"), std::string::npos) << result.err;
    EXPECT_FALSE(exists("a.gpl"));
    EXPECT_EQ(pal({"export", "@a.pal", "--to", "bmp", "-o", "@a.bmp"}).code, tools::kExitTrouble);
}

TEST_F(PalCommandTest, CheckFindingsOnDamagedFiles) {
    const std::string good = as_string(formats::encode_palette_file(formats::default_palette_table()));
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        std::vector<std::string> findings;  // the lines after "FILE: "
    };
    // A component lies at 7 + 6 * entry + 2 * component, low byte first: entry 5 green is 7 + 30 +
    // 2 = 39. Two ff bytes read as -1 because the words are signed. The length field becomes 3 *
    // 256 + 102 = 870. Each case does one kind of damage, so exactly the listed lines must come
    // out.
    const std::vector<Case> cases = {
        {"clean", [](std::string&) {}, {}},
        {"short",
         [](std::string& f) { f.resize(500); },
         {"offset 500: the file ends here after 500 bytes; a palette file has 876"}},
        {"long", [](std::string& f) { f += "xy"; }, {"offset 876: 2 bytes past the 876 of a palette file"}},
        {"length field", [](std::string& f) { f[5] = 102; }, {"offset 5: length field is 870, expected 869"}},
        {"component",
         [](std::string& f) { f[7 + 6 * 5 + 2] = 64; },
         {"offset 39: entry 5 green is 64, expected 0..63"}},
        {"negative",
         [](std::string& f) { f[7 + 6 * 2] = '\xff', f[8 + 6 * 2] = '\xff'; },
         {"offset 19: entry 2 red is -1, expected 0..63"}},
        {"the last byte", [](std::string& f) { f[875] = 64; }, {"offset 875: entry 144 blue is 64, expected 0..63"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case damages its own copy, so no damage carries over to the next.
        std::string file = good;
        c.damage(file);
        write("p.pal", file);
        auto result = pal({"check", "@p.pal"});
        std::string expected;
        for (const std::string& line : c.findings) expected += path("p.pal") + ": " + line + "\n";
        if (c.findings.empty()) expected = path("p.pal") + ": ok\n";
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(result.code, c.findings.empty() ? 0 : 1);
    }
    // p.pal still has the damage of the last case, but a file that cannot be read decides the
    // status over mere findings.
    EXPECT_EQ(pal({"check", "@p.pal", "@none.pal"}).code, tools::kExitBadFile);
}

TEST_F(PalCommandTest, DiffShowsTheEntriesThatDiffer) {
    formats::PaletteTable a = formats::default_palette_table(), b = a;
    b[3] = {1, 2, 3};
    // The blue is set to 63, or to 0 if it is 63 already, so the entry differs whatever the
    // default palette holds.
    b[144].blue = static_cast<int16_t>(a[144].blue == 63 ? 0 : 63);
    write("a.pal", formats::encode_palette_file(a));
    write("b.pal", formats::encode_palette_file(b));
    auto same = pal({"diff", "@a.pal", "@a.pal"});
    EXPECT_EQ(same.code, 0);
    EXPECT_EQ(same.out, "the palettes are the same\n");
    auto differ = pal({"diff", "@a.pal", "@b.pal"});
    // As with the usual diff, 0 means the same and 1 means different; trouble with a file has its
    // own status.
    EXPECT_EQ(differ.code, 1);
    char line[64];
    std::snprintf(line, sizeof line, "  3:   %3d %3d %3d |   1   2   3\n", a[3].red, a[3].green, a[3].blue);
    EXPECT_NE(differ.out.find(line), std::string::npos) << differ.out;
    EXPECT_NE(differ.out.find("144:"), std::string::npos);
    EXPECT_TRUE(differ.out.ends_with("2 entries differ\n"));
    EXPECT_EQ(pal({"diff", "@a.pal", "@none.pal"}).code, tools::kExitBadFile);
}

TEST_F(PalCommandTest, ShowListsEveryEntry) {
    formats::PaletteTable table{};
    table[144] = {63, 32, 1};
    write("a.pal", formats::encode_palette_file(table));
    auto shown = pal({"show", "@a.pal"});
    ASSERT_EQ(shown.code, 0);
    EXPECT_NE(shown.out.find("\n  0:   0   0   0  #000000\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("\n144:  63  32   1  #ff8204\n"), std::string::npos);
    // The length is given because the text holds zero bytes and would otherwise end at the first.
    // Its length field says 3 * 256 + 101 = 869, but only two bytes follow the 7 of the header.
    write("cut.pal", std::string("\xfd\0\0\0\0\x65\x03\0\0", 9));
    auto cut = pal({"show", "@cut.pal"});
    EXPECT_EQ(cut.code, tools::kExitBadFile);
    EXPECT_NE(cut.err.find("shorter than its header says"), std::string::npos);
}

}  // namespace
