// The palette table on the PC: palette files saved and loaded through DOS,
// the DAC transfers and Kolvane's load routine.
#include "shared/palette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/palette_file.h"
#include "kolvane/load_palette.h"
#include "platform/pc/host.h"
#include "tests/platform/pc/fake_host.h"
#include "tests/shared/shared_fixture.h"

namespace {

using formats::PaletteTable;

// The length is passed along because the data contains zero bytes, at which a plain C string would
// end.
std::string as_text(const std::vector<std::byte>& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A table with every entry distinct: entry n is (n % 64, (n / 2) % 64, (n / 3) % 64).
formats::PaletteTable patterned_table(int last = 144) {
    // Entries after last stay zero. The default fills 0 to 144, the range the register transfers
    // use; 256 fills the whole table. Entry 77, for example, is (13, 38, 25).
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
    // Seven header bytes, the last two being the length with its low byte first: 4000 is 0x0FA0
    // and is stored as A0 0F. Length and payload are separate parameters so that a test can make
    // them disagree.
    std::string file = {'\xFD', 0, 0, 0, 0, char(length & 0xFF), char(length >> 8)};
    return file + std::string(payload, char(value));
}

class PaletteMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        shared_test::use_form(shared_test::Form::Kolvane);
        // The table is shared by the whole test program, so it is cleared to keep one test's
        // entries out of the next.
        shared::palette_table = formats::PaletteTable{};
        pc::set_graphics_mode();
    }
    pc::testing::ScratchDir dir;
    pc::testing::FakeMachine machine;
};

TEST_F(PaletteMachineTest, SaveThenLoadGivesTheTableBack) {
    shared::palette_table = patterned_table();
    shared::save_palette_file("MINE.PAL");
    std::string file = shared_test::read_file("MINE.PAL");
    EXPECT_EQ(file, as_text(formats::encode_palette_file(patterned_table())));  // drevin's bytes, header and all
    // Without this clearing the table would still hold the saved values, and the comparison would
    // pass even if nothing were loaded. The load also uses the name in lower case.
    shared::palette_table = formats::PaletteTable{};
    shared::load_palette_file("mine.pal");
    for (int n = 0; n < 257; ++n) EXPECT_TRUE(same_entry(shared::palette_table[n], patterned_table()[n])) << n;
}

TEST_F(PaletteMachineTest, LoadKeepsWhatAShortPayloadDoesNotReachAndNeverPassesTheTable) {
    shared::palette_table = patterned_table(256);
    // An entry is three 16-bit values, 6 bytes, so 12 bytes end exactly after entry 1.
    shared_test::write_file("SHORT.PAL", image_file(12, 12, 5));  // entries 0 and 1 only
    shared::load_palette_file("SHORT.PAL");
    // Two bytes of 5 make one 16-bit value of 0x0505: the load stores what the file holds and does
    // not reduce it to the 0 to 63 of a colour register.
    EXPECT_EQ(shared::palette_table[1].blue, 0x0505);
    EXPECT_TRUE(same_entry(shared::palette_table[2], patterned_table(256)[2]));
    EXPECT_TRUE(same_entry(shared::palette_table[256], patterned_table(256)[256]));

    // The 257 entries take 1542 bytes, so this payload is more than twice as long as the table.
    shared_test::write_file("LONG.PAL", image_file(4000, 4000, 1));
    shared::load_palette_file("LONG.PAL");
    for (int n = 0; n < 257; ++n) EXPECT_EQ(shared::palette_table[n].red, 0x0101) << n;
}

TEST_F(PaletteMachineTest, RegisterTransfersCoverTheirRanges) {
    // Registers 0 and 145 lie on either side of the range 1 to 144 and get values of their own, so
    // a transfer that goes one too far is seen.
    pc::set_palette_register(0, 1, 2, 3);
    pc::set_palette_register(145, 4, 5, 6);
    shared::palette_table = patterned_table();
    shared::apply_palette();
    EXPECT_EQ(pc::dac_register(0).r, 1);  // apply leaves register 0
    EXPECT_EQ(pc::dac_register(144).b, 144 / 3 % 64);
    EXPECT_EQ(pc::dac_register(145).r, 4);

    // Unlike apply_palette, this transfer includes register 0, so entry 0 needs a value that
    // register 0 does not hold yet.
    shared::palette_table[0] = formats::PaletteEntry{9, 8, 7};
    shared::write_registers_0_144();
    EXPECT_EQ(pc::dac_register(0).r, 9);
    EXPECT_EQ(pc::dac_register(77).g, 77 / 2 % 64);
    EXPECT_EQ(pc::dac_register(145).r, 4);

    // The blue part differs between neighbours, so a capture shifted by one entry would fail;
    // register 144 holds 144 % 64 = 16.
    for (int n = 0; n <= 145; ++n) pc::set_palette_register(n, 10, 20, n % 64);
    shared::palette_table = formats::PaletteTable{};
    shared::capture_palette();
    EXPECT_TRUE(same_entry(shared::palette_table[0], {0, 0, 0}));  // entry 0 untouched
    EXPECT_TRUE(same_entry(shared::palette_table[1], {10, 20, 1}));
    EXPECT_TRUE(same_entry(shared::palette_table[144], {10, 20, 144 % 64}));
    EXPECT_TRUE(same_entry(shared::palette_table[145], {0, 0, 0}));
}

TEST_F(PaletteMachineTest, KolvaneLoadFallsBackToTheHardwareForMissingOrEmptyFiles) {
    for (bool empty_file : {false, true}) {
        SCOPED_TRACE(empty_file ? "empty file" : "missing file");
        if (empty_file) shared_test::write_file("DREVIN.PAL", "");
        // Set again in each pass, because these are the colours the fallback has to read back into
        // entries 1 to 144. Entry 0 gets its own value below to show that it is left alone.
        for (int n = 1; n <= 144; ++n) pc::set_palette_register(n, 5, 6, 7);
        shared::palette_table[0] = formats::PaletteEntry{1, 1, 1};
        std::string name = "DREVIN.PAL";
        kolvane::load_palette(name);
        // The name is passed by reference and replaced, so the caller learns that the file was not
        // used.
        EXPECT_EQ(name, "SYSTEM.PAL");
        // This matters in the second pass, where the empty file existed and the load must have
        // deleted it.
        EXPECT_FALSE(shared_test::file_exists("DREVIN.PAL"));
        EXPECT_TRUE(same_entry(shared::palette_table[0], {1, 1, 1}));
        EXPECT_TRUE(same_entry(shared::palette_table[144], {5, 6, 7}));
    }
    EXPECT_EQ(machine.log_lines().back(), "print 1 1 3 \"System.pal\"");
}

TEST_F(PaletteMachineTest, KolvaneLoadOfAFileWritesRegistersFromEntryZero) {
    shared_test::write_file("GAME.PAL", as_text(formats::encode_palette_file(patterned_table())));
    std::string name = "GAME.PAL";
    kolvane::load_palette(name);
    EXPECT_EQ(name, "GAME.PAL");
    EXPECT_EQ(pc::dac_register(100).r, 100 % 64);
    EXPECT_EQ(pc::dac_register(0).r, 0);
    EXPECT_TRUE(shared_test::file_exists("GAME.PAL"));
    EXPECT_TRUE(machine.log_lines().back() == "print 1 1 24 \"GAME.PAL\"");
}

}  // namespace
