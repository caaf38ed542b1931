// Palette files and the default palette: the 876-byte layout, round trips,
// an over-long length field and the game's colours.
#include "formats/palette_file.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "formats/default_palette.h"

namespace {

// The span borrows the string's storage. A temporary argument is fine only because it lives until
// the full decode call ends; a span kept in a variable would dangle.
std::span<const std::byte> as_bytes(const std::string& text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

// A table with every entry distinct: entry n is (n % 64, (n / 2) % 64, (n / 3) % 64).
formats::PaletteTable patterned_table(int last = 144) {
    // The braces zero the entries after last, so the default table holds zeros from 145 to 256.
    formats::PaletteTable table{};
    for (int n = 0; n <= last; ++n)
        table[n] = formats::PaletteEntry{int16_t(n % 64), int16_t((n / 2) % 64), int16_t((n / 3) % 64)};
    return table;
}

bool same_entry(const formats::PaletteEntry& a, const formats::PaletteEntry& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// An image file with that length field and that many payload bytes of value.
std::string image_file(int length, int payload, unsigned char value) {
    // A braced list of chars keeps the zero bytes that a C string would stop at. The length goes
    // low byte first: 869 is 0x0365, so 0x65 and then 3.
    std::string file = {'\xFD', 0, 0, 0, 0, char(length & 0xFF), char(length >> 8)};
    return file + std::string(payload, char(value));
}

TEST(PaletteFile, LayoutIs876BytesWithLength869AndLittleEndianEntries) {
    std::vector<std::byte> file = formats::encode_palette_file(patterned_table());
    ASSERT_EQ(file.size(), 876u);
    EXPECT_EQ(std::to_integer<int>(file[0]), 0xFD);
    EXPECT_EQ(std::to_integer<int>(file[5]), 101);
    EXPECT_EQ(std::to_integer<int>(file[6]), 3);
    // Entry n starts at 7 + 6n, two bytes a colour. Entry 77 begins at 469 and holds 13, 38 and
    // 25. Entry 144 has its blue low byte at 875, the last of the file, so no high byte can be
    // checked there.
    for (int n : {0, 1, 77, 144}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(std::to_integer<int>(file[7 + 6 * n]), n % 64);
        EXPECT_EQ(std::to_integer<int>(file[8 + 6 * n]), 0);
        EXPECT_EQ(std::to_integer<int>(file[9 + 6 * n]), (n / 2) % 64);
        EXPECT_EQ(std::to_integer<int>(file[11 + 6 * n]), (n / 3) % 64);
    }
}

// 145 entries need 870 bytes but the payload has 869, so decoding has to supply the last blue's
// high byte as zero. 63 fits in the low byte and loses nothing.
TEST(PaletteFile, AllSixtyThreeRoundTripsThoughTheLastHighByteIsNotStored) {
    formats::PaletteTable table{};
    for (int n = 0; n <= 144; ++n) table[n] = formats::PaletteEntry{63, 63, 63};
    std::vector<std::byte> file = formats::encode_palette_file(table);
    EXPECT_EQ(std::to_integer<int>(file.back()), 63);
    auto loaded = formats::decode_palette_file(file);
    ASSERT_TRUE(loaded.has_value());
    for (int n = 0; n < 257; ++n) EXPECT_TRUE(same_entry((*loaded)[n], table[n])) << n;
}

TEST(PaletteFile, ShortFileIsRefusedAndLongLengthFieldStopsAtTheTable) {
    // Seven header bytes and 868 of payload make 875, one short of a full file.
    EXPECT_FALSE(formats::decode_palette_file(as_bytes(image_file(869, 868, 1))).has_value());
    EXPECT_FALSE(formats::decode_palette_file(as_bytes(std::string("\xFD\0\0", 3))).has_value());
    // 2000 bytes of 0x02: every entry of the table takes 0x0202, no more.
    auto loaded = formats::decode_palette_file(as_bytes(image_file(2000, 2000, 2)));
    ASSERT_TRUE(loaded.has_value());
    // The table takes 257 * 6 = 1542 of the 2000 bytes. Blue is the last colour of an entry, so
    // entry 256 shows that filling reached the very end.
    for (int n = 0; n < 257; ++n) EXPECT_EQ((*loaded)[n].blue, 0x0202) << n;
}

TEST(DefaultPalette, HasTheGameColoursWithBlackFirstAndGreysLast) {
    auto entries = formats::default_palette();
    ASSERT_EQ(entries.size(), 145u);
    EXPECT_TRUE(same_entry(entries[0], {0, 0, 0}));
    EXPECT_TRUE(same_entry(entries[1], {0, 0, 0}));
    EXPECT_TRUE(same_entry(entries[56], {63, 9, 58}));
    EXPECT_TRUE(same_entry(entries[100], {0, 24, 23}));
    EXPECT_TRUE(same_entry(entries[144], {33, 33, 33}));
    formats::PaletteTable table = formats::default_palette_table();
    for (int n = 145; n < 257; ++n) EXPECT_TRUE(same_entry(table[n], {0, 0, 0}));
}

}  // namespace
