// drevin sen set, pal set and pal ramp change game files where they are:
// only the bytes asked for, what the file held kept in the backups first,
// and nothing changed when it cannot be kept.
#include <sys/stat.h>

#include "formats/default_palette.h"
#include "formats/little_endian.h"
#include "formats/palette_file.h"
#include "formats/scenario.h"
#include "state/backup_store.h"
#include "tests/tools/tool_test_util.h"

namespace {

using tool_test::as_bytes;
using tool_test::as_string;
using tools::Bytes;

// The bytes are the same at every call, so a test compares a file with a fresh call instead of
// keeping a copy of what it wrote. Level, block type and sound are left at 0, the old values the
// change messages below report.
Bytes scenario_file() {
    formats::Scenario scenario;
    scenario.header.description = formats::fixed_text<30>("New Senerio");
    scenario.header.reserved = 4242;  // a byte the editor never writes stays
    const auto bytes = formats::encode_scenario(scenario);
    Bytes file(bytes.begin(), bytes.end());
    file[900] = std::byte{'#'};  // and so does a score row the game changed
    return file;
}

class InPlace : public tool_test::ToolFolder {
protected:
    // The folder is resolved with canonical() before the store is asked. Backups are looked up by
    // folder path and file name, so a temporary folder reached through a symbolic link would
    // otherwise be looked up under another path.
    std::vector<state::BackupVersion> versions(const std::string& name) const {
        return state::BackupStore(path("bk")).versions(std::filesystem::canonical(dir_).string(), name);
    }
    // Reads the 16-bit number stored at byte offset `at` of the file as it is on disk now, so a
    // check sees what was written and not what the command said.
    int16_t word(const std::string& name, std::size_t at) const { return formats::get_int16(as_bytes(read(name)), at); }
};

TEST_F(InPlace, SenSetChangesTheThreeOptionsAndNothingElse) {
    write("A.SEN", scenario_file());
    write("B.SEN", scenario_file());
    ::chmod(path("A.SEN").c_str(), 0640);
    // The @ words stand for paths in the test folder, as the messages checked below show. Two
    // files go into one command, so its options have to be applied to both.
    const auto set =
        sen({"set", "--level", "7", "--block-type", "Block", "--sound", "off", "@A.SEN", "@B.SEN", "--backups", "@bk"});
    ASSERT_EQ(set.code, 0) << set.err;
    // The report of a successful change goes to err, one line a file in the order given, with the
    // old and the new value of every option.
    EXPECT_EQ(set.err, "changed " + path("A.SEN") +
                           ": level 0 -> 7, block type 0 (Shade) -> 1 (Block), sound 0 (On) -> 1 (Off)\n"
                           "changed " +
                           path("B.SEN") +
                           ": level 0 -> 7, block type 0 (Shade) -> 1 (Block), sound 0 (On) -> 1 (Off)\n");
    // The expected file is a fresh copy with three 16-bit words replaced: level at 840, block type
    // at 842, sound at 846. The word at 844 is not an option here. Comparing whole files also
    // covers the reserved word and the byte at 900, which a decode and encode could lose.
    Bytes expected = scenario_file();
    formats::put_int16(expected, 840, 7);
    formats::put_int16(expected, 842, 1);
    formats::put_int16(expected, 846, 1);
    EXPECT_EQ(read("A.SEN"), as_string(expected));
    struct stat info {};
    ASSERT_EQ(::stat(path("A.SEN").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);  // the file keeps its mode
    // What it held is the backup, as drevin restore finds it.
    const auto kept = versions("A.SEN");
    // An ASSERT, since kept[0] is read next and would be out of bounds in an empty list.
    ASSERT_EQ(kept.size(), 1u);
    std::ifstream old(kept[0].path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), as_string(scenario_file()));

    // Set again to the same: nothing written, no second backup.
    const auto again = sen({"set", "--sound", "off", "@A.SEN", "--backups", "@bk"});
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.err, path("A.SEN") + ": unchanged (it is so already)\n");
    EXPECT_EQ(versions("A.SEN").size(), 1u);
    // Level goes from 7 back to 0, a real change, so the one backup becomes two. It also shows
    // that 0 is taken as a value and not as an option left out.
    EXPECT_EQ(sen({"set", "--level", "0", "@A.SEN", "--backups", "@bk"}).code, 0);
    EXPECT_EQ(word("A.SEN", 840), 0);
    EXPECT_EQ(versions("A.SEN").size(), 2u);
}

TEST_F(InPlace, SenSetRefusesBadValuesAndOtherFiles) {
    write("A.SEN", scenario_file());
    const char* bad[][2] = {{"--level", "10"}, {"--level", "-1"}, {"--block-type", "round"}, {"--sound", "loud"}};
    // Status 2 is for a command line that cannot be used; a file that cannot be changed gives 1,
    // as below.
    for (const auto& option : bad) EXPECT_EQ(sen({"set", option[0], option[1], "@A.SEN"}).code, 2) << option[0];
    EXPECT_EQ(sen({"set", "@A.SEN"}).code, 2);        // no option
    EXPECT_EQ(sen({"set", "--level", "1"}).code, 2);  // no file
    write("SHORT.SEN", std::string(100, '\0'));
    // At 876 bytes a palette has the wrong size for a scenario too, yet the message expected below
    // names its kind, which helps more than a byte count.
    write("P.PAL", formats::encode_palette_file(formats::default_palette_table()));
    // The two bad files come before the good one, so A.SEN changes only if the command goes on
    // after a failure. The status is still 1, because not every file was changed.
    const auto others = sen({"set", "--level", "1", "@SHORT.SEN", "@P.PAL", "@A.SEN", "--backups", "@bk"});
    EXPECT_EQ(others.code, 1);
    EXPECT_NE(others.err.find("SHORT.SEN: it has 100 bytes, and a scenario file has 1092"), std::string::npos)
        << others.err;
    EXPECT_NE(others.err.find("P.PAL: not a scenario file: it is a palette file; not changed"), std::string::npos);
    EXPECT_EQ(read("SHORT.SEN"), std::string(100, '\0'));
    EXPECT_EQ(word("A.SEN", 840), 1);  // the good one is still changed
}

TEST_F(InPlace, NoChangeWithoutItsBackup) {
    write("A.SEN", scenario_file());
    write("DREVIN.PAL", formats::encode_palette_file(formats::default_palette_table()));
    write("bk", "a file where the backup folder should be");  // so nothing can be kept there, even as root
    const auto sen_set = sen({"set", "--level", "3", "@A.SEN", "--backups", "@bk"});
    EXPECT_EQ(sen_set.code, 1);
    EXPECT_NE(sen_set.err.find("cannot keep what it holds now in the backups"), std::string::npos) << sen_set.err;
    EXPECT_EQ(read("A.SEN"), as_string(scenario_file()));
    // The palette command keeps the same rule: no backup, no change, status 1.
    EXPECT_EQ(pal({"set", "3", "#ffffff", "@DREVIN.PAL", "--backups", "@bk"}).code, 1);
    EXPECT_EQ(read("DREVIN.PAL"), as_string(formats::encode_palette_file(formats::default_palette_table())));
    // The three are A.SEN, DREVIN.PAL and bk, so a temporary file left by either command would
    // make it four.
    EXPECT_EQ(entries(), 3u);  // no temporary left
}

TEST_F(InPlace, PalSetTakesAnEightBitColourAsImportScalesIt) {
    Bytes file = formats::encode_palette_file(formats::default_palette_table());
    file[1] = std::byte{0x12};  // the header's segment word, which no load reads, stays
    write("A.PAL", file);
    // The expected 6-bit values are the 8-bit ones divided by 4 with the rest dropped: fc is 252
    // and gives 63, 80 is 128 and gives 32, 01 gives 0.
    const auto set = pal({"set", "144", "#fc8001", "@A.PAL", "--backups", "@bk"});
    ASSERT_EQ(set.code, 0) << set.err;
    const auto table = formats::decode_palette_file(as_bytes(read("A.PAL")));
    ASSERT_TRUE(table);
    EXPECT_EQ((*table)[144].red, 63);
    EXPECT_EQ((*table)[144].green, 32);
    EXPECT_EQ((*table)[144].blue, 0);  // entry 144's blue: its one stored byte
    // 145 entries of three 16-bit words are 870 bytes, but the high byte of the last word is not
    // stored, which leaves 869 after the 7 bytes of header. Writing entry 144 must not add that
    // byte.
    EXPECT_EQ(read("A.PAL").size(), 876u);
    EXPECT_EQ(read("A.PAL")[1], '\x12');
    // The colour shown differs from the one asked for, since 63 32 0 goes back to 8 bits as 255
    // 130 0. The user is told so.
    EXPECT_NE(set.err.find("#fc8001 is 63 32 0 in the game's 6 bits, which shows as #ff8200"), std::string::npos)
        << set.err;
    // The # may be left out, so fc8001 is taken. The others fail with 2: too few digits, letters
    // that are not hex, and a colour name. The test tells them apart by the first character, so a
    // new good colour here must also begin with f.
    for (const char* colour : {"fc8001", "#fc80", "#gg0000", "red"})
        EXPECT_EQ(pal({"set", "1", colour, "@A.PAL"}).code, colour[0] == 'f' ? 0 : 2) << colour;
    EXPECT_EQ(pal({"set", "145", "#000000", "@A.PAL"}).code, 2);
}

TEST_F(InPlace, PalRampIsLinearInTheDacStepsRoundedHalfToEven) {
    // The two ends are chosen so that one component rises, one falls and one stays level between
    // them.
    formats::PaletteTable table = formats::default_palette_table();
    table[10] = {0, 63, 10};
    table[18] = {6, 0, 10};
    write("A.PAL", formats::encode_palette_file(table));
    const auto ramp = pal({"ramp", "18", "10", "@A.PAL", "--backups", "@bk"});  // either order
    ASSERT_EQ(ramp.code, 0) << ramp.err;
    // The ends 10 and 18 are the ramp's inputs and are not counted: 18 - 10 - 1 = 7 entries.
    EXPECT_EQ(ramp.err, "changed " + path("A.PAL") + ": 7 entries of 11..17\n");
    const auto after = *formats::decode_palette_file(as_bytes(read("A.PAL")));
    // Red 0 -> 6 in 8 steps: 0.75, 1.5, 2.25, 3, 3.75, 4.5, 5.25; green 63 -> 0.
    const int red[] = {0, 1, 2, 2, 3, 4, 4, 5, 6};
    // Green falls by 63 / 8 = 7.875 a step: 55.125, 47.25, 39.375, 31.5, 23.625, 15.75, 7.875. The
    // half at entry 14 goes up to 32 and red's 4.5 at entry 16 goes down to 4, both to the even
    // number; rounding halves up would fail on that red.
    const int green[] = {63, 55, 47, 39, 32, 24, 16, 8, 0};
    for (int n = 10; n <= 18; ++n) {
        EXPECT_EQ(after[n].red, red[n - 10]) << n;
        EXPECT_EQ(after[n].green, green[n - 10]) << n;
        EXPECT_EQ(after[n].blue, 10) << n;
    }
    // The neighbours just outside the range must keep their colours.
    EXPECT_EQ(after[9].red, table[9].red);
    EXPECT_EQ(after[19].red, table[19].red);
    EXPECT_EQ(pal({"ramp", "3", "@A.PAL"}).code, 2);
    // Entries end at 144, so 200 is refused as a bad command line.
    EXPECT_EQ(pal({"ramp", "3", "200", "@A.PAL"}).code, 2);
}

}  // namespace
