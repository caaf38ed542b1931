// Tavorin on a full or read-only disk, through the real game folder: the
// program ends with the platform's report and what was on disk before is
// intact, with no temporary file left behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/pc/pc.h"
#include "tavorin/tavorin.h"
#include "tests/common/scratch_mount.h"
#include "tests/platform/pc/fake_host.h"
#include "tests/tavorin/tavorin_run.h"

namespace {

using test_support::ScratchMount;

// Support files take about 40 KiB of a tmpfs; this leaves room to fill.
constexpr std::size_t kDiskBytes = 256 * 1024;

bool only_these(const std::vector<std::string>& names, std::vector<std::string> expected) {
    std::vector<std::string> got = names;
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    return got == expected;
}

class TavorinDisk : public tavorin_test::TavorinRun {};

TEST_F(TavorinDisk, SaveOverAFileOnAFullDiskKeepsTheOldFile) {
    using namespace tavorin_test;
    const std::string original = startup_file();
    write_file("LEVEL.SEN", original);
    ScratchMount disk(dir_, kDiskBytes);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a tmpfs here";
    const std::vector<std::string> before = disk.names();
    disk.fill();

    // Open the file, fill the pit, Save over it.
    const RunResult r = run(kTitleKey + menu_item(1) + "key Enter\n" + menu_item(9) + menu_item(3) + kF10);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.logged("error Disk full"));
    EXPECT_EQ(read_file("LEVEL.SEN"), original);
    std::vector<std::string> expected = before;
    expected.push_back("FILLER.BIN");
    EXPECT_TRUE(only_these(disk.names(), expected)) << "a temporary file was left behind";
}

TEST_F(TavorinDisk, SaveAsOnAFullDiskLeavesNoEmptyFile) {
    using namespace tavorin_test;
    ScratchMount disk(dir_, kDiskBytes);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a tmpfs here";
    disk.fill();
    std::vector<std::string> expected = disk.names();

    const RunResult r = run(kTitleKey + save_as("NEWONE") + kF10);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.logged("error Disk full"));
    EXPECT_TRUE(only_these(disk.names(), expected)) << "the new name was left behind";
}

TEST_F(TavorinDisk, AnAgreedOverwriteOnAFullDiskKeepsTheOldFile) {
    using namespace tavorin_test;
    std::string original = startup_file();
    put_cell(original, 21, 5, 3);
    write_file("TAKEN.SEN", original);
    ScratchMount disk(dir_, kDiskBytes);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a tmpfs here";
    disk.fill();

    const RunResult r = run(kTitleKey + menu_item(9) + save_as("TAKEN") + "key y\n" + kF10);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.logged("error Disk full"));
    EXPECT_EQ(read_file("TAKEN.SEN"), original);
}

TEST_F(TavorinDisk, SaveAsOnAReadOnlyDiskChangesNothing) {
    using namespace tavorin_test;
    write_file("TAKEN.SEN", startup_file());
    ScratchMount disk(dir_, kDiskBytes);
    if (!disk.mounted() || !disk.make_read_only()) GTEST_SKIP() << "no right to mount a tmpfs here";
    const std::vector<std::string> before = disk.names();

    const RunResult r = run(kTitleKey + save_as("NEWONE") + kF10);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.logged("error Path/File access error"));
    EXPECT_TRUE(only_these(disk.names(), before));
    EXPECT_EQ(read_file("TAKEN.SEN"), startup_file());
}

// The chooser lists the files when it opens; one may be gone by the time
// the person picks it. The fake host removes it as the chooser waits for
// that key.
TEST_F(TavorinDisk, OpenOfAFileRemovedAfterTheChooserListedItEndsWithTheReport) {
    write_file("GONE.SEN", tavorin_test::startup_file());
    pc::testing::FakeMachine machine;
    const pc::KeyStroke enter{13, 0x1C};
    // Any key ends the title, Esc opens the menu on Open, Enter opens the
    // chooser on the one file, Enter picks it.
    machine.host.keys_to_type = {{'a', 0x1E}, {27, 0x01}, enter, enter};
    bool removed = false;
    machine.host.on_each_look = [&](pc::Look what) {
        const bool chooser_waits = what == pc::Look::Keyboard && pc::keys_taken() == 3 && pc::keys_waiting() == 0;
        if (!removed && chooser_waits) {
            remove_file("GONE.SEN");
            removed = true;
        }
    };
    EXPECT_EQ(pc::testing::fatal_error_of(machine, tavorin::main_routine), "File not found");
    EXPECT_TRUE(removed);
    EXPECT_FALSE(has_file("GONE.SEN")) << "an empty file took the vanished one's place";
}

TEST_F(TavorinDisk, OverwritingAReadOnlyFileEndsWithTheReportAndKeepsIt) {
    using namespace tavorin_test;
    write_file("TAKEN.SEN", startup_file());
    std::filesystem::permissions(dir_ / "TAKEN.SEN", std::filesystem::perms::owner_read);
    const RunResult r = run(kTitleKey + menu_item(9) + save_as("TAKEN") + "key y\n" + kF10);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.logged("error Path/File access error"));
    EXPECT_EQ(read_file("TAKEN.SEN"), startup_file());
}

TEST_F(TavorinDisk, AReadOnlyScenarioOpensAndCanBeSavedUnderANewName) {
    using namespace tavorin_test;
    std::string file = startup_file();
    put_cell(file, 21, 5, 3);
    write_file("SHIPPED.SEN", file);
    std::filesystem::permissions(dir_ / "SHIPPED.SEN", std::filesystem::perms::owner_read);
    const RunResult r = run(kTitleKey + menu_item(1) + "key Enter\n" + save_as("MINE") + kF10);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(cell(read_file("MINE.SEN"), 21, 5), 3);
    EXPECT_EQ(read_file("SHIPPED.SEN"), file);
}

}  // namespace
