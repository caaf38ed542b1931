// Kolvane on a full or read-only disk, through the real game folder: the
// program ends with the platform's report and what was on disk before is
// intact.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/common/scratch_mount.h"
#include "tests/kolvane/kolvane_run.h"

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

class KolvaneDisk : public kolvane_test::KolvaneRun {};

TEST_F(KolvaneDisk, SaveOverAReadOnlyPaletteEndsWithTheReportAndKeepsIt) {
    const std::string original = read_file("DREVIN.PAL");
    std::filesystem::permissions(work_dir_ / "DREVIN.PAL", std::filesystem::perms::owner_read);
    // MakeGry, then Save (menu rows at y 60 and 20).
    const kolvane_test::RunResult r = run_main(kolvane_test::choose(60) + kolvane_test::choose(20));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.logged("error Path/File access error"));
    EXPECT_EQ(read_file("DREVIN.PAL"), original);
}

TEST_F(KolvaneDisk, ARecordThatCannotBeWrittenEndsTheStartAndKeepsTheOldOne) {
    const std::string old_record(100, 'k');  // bytes past 84 would stay on a good write
    write_file("Tolmere.dat", old_record);
    ScratchMount disk(work_dir_, kDiskBytes);
    if (!disk.mounted() || !disk.make_read_only()) GTEST_SKIP() << "no right to mount a tmpfs here";
    const std::vector<std::string> before = disk.names();

    const kolvane_test::RunResult r = run("key Space\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.logged("error Path/File access error"));
    EXPECT_EQ(read_file("Tolmere.dat"), old_record);
    EXPECT_TRUE(only_these(disk.names(), before));
}

TEST_F(KolvaneDisk, AFullDiskAtTheRecordEndsWithDiskFull) {
    ScratchMount disk(work_dir_, kDiskBytes);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a tmpfs here";
    disk.fill();
    const kolvane_test::RunResult r = run("key Space\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.logged("error Disk full"));
}

}  // namespace
