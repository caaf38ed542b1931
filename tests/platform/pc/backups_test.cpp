// The emulated PC keeping the old bytes of every file it replaces or
// deletes through the backup store, and refusing a change whose backup
// cannot be kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/pc/host.h"
#include "platform/pc/pc.h"
#include "state/backup_store.h"
#include "tests/common/scratch_mount.h"
#include "tests/platform/pc/fake_host.h"

namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string first_bytes(const fs::path& path, std::size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

class MachineBackupTest : public ::testing::Test {
protected:
    pc::MachineOptions with_backups(const fs::path& folder) {
        pc::MachineOptions options;
        options.backup_folder = folder.string();
        return options;
    }
    pc::testing::ScratchDir scratch_;
};

TEST_F(MachineBackupTest, ASaveAnOverwriteAndADeleteKeepTheOldBytes) {
    fs::create_directory("game");
    fs::current_path("game");
    const fs::path backups = scratch_.path() / "backups";
    pc::testing::FakeMachine machine(with_backups(backups));
    write_file("DREVIN.PAL", "old palette");
    write_file("OLD.SEN", "old scenario");
    write_file("EMPTY.SEN", "");
    const std::string palette(869, '\1');
    pc::save_image_file("drevin.pal", std::as_bytes(std::span(palette)));  // a save over the file
    pc::delete_file("OLD.SEN");                                            // an agreed overwrite
    pc::delete_file("EMPTY.SEN");                                          // the empty-file delete: nothing to keep
    pc::open_file("NEW.SEN", pc::FileMode::Binary, 1);
    pc::write_text_at(1, 1, "new");
    pc::close_file(1);  // a new file: nothing to keep either

    const state::BackupStore store(backups.string());
    const std::string folder = fs::current_path().string();
    const auto files = store.files(folder);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "DREVIN.PAL");
    EXPECT_EQ(read_file(files[0].versions.at(0).path), "old palette");
    EXPECT_EQ(files[1].name, "OLD.SEN");
    EXPECT_EQ(read_file(files[1].versions.at(0).path), "old scenario");
    EXPECT_EQ(read_file("DREVIN.PAL").size(), 876u);
    EXPECT_FALSE(fs::exists("OLD.SEN"));
}

TEST_F(MachineBackupTest, NoBackupFolderKeepsNothing) {
    pc::testing::FakeMachine machine;
    write_file("A.SEN", "old");
    pc::delete_file("A.SEN");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 0);
}

// A backup that cannot be kept stops the change with "Disk full", the file
// left as it was, unless DREVIN_SAVE_WITHOUT_BACKUP=1 agrees to changes
// without one. Either way it is said once on standard error and each time
// to the host (the window's title).
TEST_F(MachineBackupTest, AFileWhoseBackupFailsIsLeftUnlessAgreed) {
    write_file("blocked", "a file where the backup folder should be");
    for (const bool agreed : {false, true}) {
        SCOPED_TRACE(agreed ? "agreed" : "not agreed");
        if (agreed) ::setenv("DREVIN_SAVE_WITHOUT_BACKUP", "1", 1);
        pc::testing::FakeMachine machine(with_backups(scratch_.path() / "blocked"));
        write_file("A.SEN", "first");
        write_file("B.SEN", "second");
        ::testing::internal::CaptureStderr();
        const std::string bytes = "new";
        const auto save =
            pc::testing::run_until_end([&] { pc::save_image_file("A.SEN", std::as_bytes(std::span(bytes))); });
        const auto remove = pc::testing::run_until_end([&] { pc::delete_file("B.SEN"); });
        const std::string told = ::testing::internal::GetCapturedStderr();
        ::unsetenv("DREVIN_SAVE_WITHOUT_BACKUP");
        if (agreed) {
            EXPECT_FALSE(save);
            EXPECT_FALSE(remove);
            EXPECT_EQ(read_file("A.SEN").substr(7), "new");
            EXPECT_FALSE(fs::exists("B.SEN"));
            EXPECT_EQ(machine.host.notices.size(), 2u);
        } else {
            ASSERT_TRUE(save);
            EXPECT_EQ(save->status, 1);
            EXPECT_EQ(last_error(machine), "Disk full");
            EXPECT_EQ(read_file("A.SEN"), "first");
            EXPECT_EQ(read_file("B.SEN"), "second");
            ASSERT_FALSE(machine.host.notices.empty());
            EXPECT_EQ(machine.host.notices[0], "no backup of A.SEN: left as it was");
        }
        // Once, and (refused) each change's report of two lines.
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), agreed ? 1 : 5) << told;
        EXPECT_NE(told.find("no backup of \"A.SEN\""), std::string::npos) << told;
        EXPECT_NE(told.find("DREVIN_SAVE_WITHOUT_BACKUP=1"), std::string::npos) << told;
        fs::remove("A.SEN");
        fs::remove("B.SEN");
    }
}

// A file over 64 MiB is kept too. Where the backup folder is on the game
// folder's file system the version is the old file itself, hard linked
// (its inode, no byte copied): the save's rename leaves it to the link.
TEST_F(MachineBackupTest, AReplacedFileOfAnySizeIsKeptAsAHardLink) {
    constexpr off_t kSize = 65L * 1024 * 1024;
    fs::create_directory("game");
    fs::current_path("game");
    const fs::path backups = scratch_.path() / "backups";
    pc::testing::FakeMachine machine(with_backups(backups));
    for (const char* name : {"BIG.PAL", "GONE.SEN"}) {
        write_file(name, "head");
        ASSERT_EQ(::truncate(name, kSize), 0);
    }
    struct stat big {
    }, gone{};
    ASSERT_EQ(::stat("BIG.PAL", &big), 0);
    ASSERT_EQ(::stat("GONE.SEN", &gone), 0);
    const std::string palette(869, '\1');
    pc::save_image_file("BIG.PAL", std::as_bytes(std::span(palette)));
    pc::delete_file("GONE.SEN");

    const state::BackupStore store(backups.string());
    for (const auto& [name, old] :
         std::vector<std::pair<std::string, struct stat>>{{"BIG.PAL", big}, {"GONE.SEN", gone}}) {
        SCOPED_TRACE(name);
        const auto versions = store.versions(fs::current_path().string(), name);
        ASSERT_EQ(versions.size(), 1u);
        struct stat kept {};
        ASSERT_EQ(::stat(versions[0].path.c_str(), &kept), 0);
        EXPECT_EQ(kept.st_ino, old.st_ino) << "a copy, not the old file's own inode";
        EXPECT_EQ(kept.st_nlink, 1u) << "the game folder still shares the inode";
        EXPECT_EQ(kept.st_size, kSize);
        EXPECT_EQ(kept.st_mode & 0777, 0600u);
        EXPECT_EQ(first_bytes(versions[0].path, 4), "head");
    }
    EXPECT_EQ(fs::file_size("BIG.PAL"), 876u);
    EXPECT_FALSE(fs::exists("GONE.SEN"));
}

// The backup folder on a file system of its own (a small tmpfs): no link
// can reach it, so the version is a copy, holes kept; when the copy finds
// no room, the save is refused with "Disk full" and the file left whole.
TEST_F(MachineBackupTest, AcrossFileSystemsTheVersionIsACopyOrTheSaveIsRefused) {
    constexpr off_t kSize = 65L * 1024 * 1024;
    const fs::path game = scratch_.path() / "game", backups = scratch_.path() / "backups";
    fs::create_directories(game);
    fs::create_directories(backups);
    test_support::ScratchMount disk(backups, 1024 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a tmpfs here";
    fs::current_path(game);
    pc::testing::FakeMachine machine(with_backups(backups));
    write_file("BIG.PAL", "head");
    ASSERT_EQ(::truncate("BIG.PAL", kSize), 0);
    const std::string palette(869, '\1');
    pc::save_image_file("BIG.PAL", std::as_bytes(std::span(palette)));
    const state::BackupStore store(backups.string());
    const auto versions = store.versions(game.string(), "BIG.PAL");
    ASSERT_EQ(versions.size(), 1u);
    struct stat kept {};
    ASSERT_EQ(::stat(versions[0].path.c_str(), &kept), 0);
    EXPECT_EQ(kept.st_size, kSize);
    EXPECT_LT(kept.st_blocks * 512, 1024 * 1024) << "the holes were written out";
    EXPECT_EQ(first_bytes(versions[0].path, 4), "head");

    // No room left for the next copy: nothing changes.
    write_file("OTHER.PAL", std::string(300 * 1024, 'o'));
    fs::current_path(backups);
    disk.fill();
    fs::current_path(game);
    EXPECT_EQ(pc::testing::fatal_error_of(machine,
                                          [&] { pc::save_image_file("OTHER.PAL", std::as_bytes(std::span(palette))); }),
              "Disk full");
    EXPECT_EQ(read_file("OTHER.PAL"), std::string(300 * 1024, 'o'));
    EXPECT_TRUE(store.versions(game.string(), "OTHER.PAL").empty());
}

// A save that fails after its backup was linked (here the game folder's
// disk is full) takes the link back: no version may stay the live file,
// which a later write in place would change.
TEST_F(MachineBackupTest, ASaveThatFailsTakesItsLinkBack) {
    const fs::path game = scratch_.path() / "game";
    fs::create_directories(game);
    test_support::ScratchMount disk(game, 256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a tmpfs here";
    const fs::path backups = game / "kept";  // on the same small disk, so a link reaches it
    pc::testing::FakeMachine machine(with_backups(backups));
    write_file("A.PAL", std::string(2000, 'a'));
    write_file("B.PAL", "b");
    const std::string palette(869, '\1');
    pc::save_image_file("B.PAL", std::as_bytes(std::span(palette)));  // makes the backup folders
    disk.fill();
    EXPECT_EQ(
        pc::testing::fatal_error_of(machine, [&] { pc::save_image_file("A.PAL", std::as_bytes(std::span(palette))); }),
        "Disk full");
    EXPECT_EQ(read_file("A.PAL"), std::string(2000, 'a'));
    struct stat live {};
    ASSERT_EQ(::stat("A.PAL", &live), 0);
    EXPECT_EQ(live.st_nlink, 1u) << "a backup still shares the live file's inode";
    EXPECT_TRUE(state::BackupStore(backups.string()).versions(game.string(), "A.PAL").empty());
}

}  // namespace
