// The safety net keeping the old bytes of every file it replaces or
// removes through the backup store, and refusing a change whose backup
// cannot be kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/pc/game_folder.h"
#include "platform/safety_net/safe_folder.h"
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

std::optional<pc::Error> replace(pc::GameFolder& folder, const std::string& name, const std::string& bytes) {
    return folder.replace_file(name, std::nullopt,
                               [&](pc::NewFile& file) { return file.write_at(0, std::as_bytes(std::span(bytes))); });
}

class SafetyNetBackups : public ::testing::Test {
protected:
    std::shared_ptr<pc::GameFolder> with_backups(const fs::path& folder) {
        pc::safety_net::FolderOptions options;
        options.backup_folder = folder.string();
        options.notice = [this](const std::string& text) { notices_.push_back(text); };
        return pc::safety_net::make_safe_folder(std::move(options));
    }
    pc::testing::ScratchDir scratch_;
    std::vector<std::string> notices_;
};

TEST_F(SafetyNetBackups, AReplaceAndARemoveKeepTheOldBytes) {
    fs::create_directory("game");
    fs::current_path("game");
    const fs::path backups = scratch_.path() / "backups";
    const auto folder = with_backups(backups);
    write_file("DREVIN.PAL", "old palette");
    write_file("OLD.SEN", "old scenario");
    write_file("EMPTY.SEN", "");
    EXPECT_FALSE(replace(*folder, "DREVIN.PAL", std::string(876, '\1')));
    EXPECT_FALSE(folder->remove_file("OLD.SEN"));
    EXPECT_FALSE(folder->remove_file("EMPTY.SEN"));    // nothing to keep
    EXPECT_FALSE(replace(*folder, "NEW.SEN", "new"));  // a new file: nothing to keep either

    const state::BackupStore store(backups.string());
    const auto files = store.files(fs::current_path().string());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "DREVIN.PAL");
    EXPECT_EQ(read_file(files[0].versions.at(0).path), "old palette");
    EXPECT_EQ(files[1].name, "OLD.SEN");
    EXPECT_EQ(read_file(files[1].versions.at(0).path), "old scenario");
    EXPECT_EQ(read_file("DREVIN.PAL"), std::string(876, '\1'));
    EXPECT_FALSE(fs::exists("OLD.SEN"));
    EXPECT_TRUE(notices_.empty());
}

TEST_F(SafetyNetBackups, NoBackupFolderKeepsNothing) {
    const auto folder = pc::safety_net::make_safe_folder({});
    write_file("A.SEN", "old");
    EXPECT_FALSE(replace(*folder, "A.SEN", "new"));
    EXPECT_FALSE(folder->remove_file("A.SEN"));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 0);
}

// A backup that cannot be kept stops the change with "Disk full", the file
// left as it was, unless DREVIN_SAVE_WITHOUT_BACKUP=1 agrees to changes
// without one. Either way each change is told to the notice (the host's),
// and the first of a run's failures on standard error with its reason.
TEST_F(SafetyNetBackups, AFileWhoseBackupFailsIsLeftUnlessAgreed) {
    write_file("blocked", "a file where the backup folder should be");
    for (const bool agreed : {false, true}) {
        SCOPED_TRACE(agreed ? "agreed" : "not agreed");
        notices_.clear();
        if (agreed) ::setenv("DREVIN_SAVE_WITHOUT_BACKUP", "1", 1);
        const auto folder = with_backups(scratch_.path() / "blocked");
        write_file("A.SEN", "first");
        write_file("B.SEN", "second");
        ::testing::internal::CaptureStderr();
        const auto save = replace(*folder, "A.SEN", "new");
        const auto remove = folder->remove_file("B.SEN");
        const std::string told = ::testing::internal::GetCapturedStderr();
        ::unsetenv("DREVIN_SAVE_WITHOUT_BACKUP");
        if (agreed) {
            EXPECT_FALSE(save);
            EXPECT_FALSE(remove);
            EXPECT_EQ(read_file("A.SEN"), "new");
            EXPECT_FALSE(fs::exists("B.SEN"));
            EXPECT_EQ(notices_, (std::vector<std::string>{"no backup of A.SEN: changed all the same",
                                                          "no backup of B.SEN: changed all the same"}));
            EXPECT_EQ(told.rfind("warning: no backup of \"A.SEN\" was kept: ", 0), 0u) << told;
            EXPECT_NE(told.find("(it is changed all the same, as DREVIN_SAVE_WITHOUT_BACKUP=1 asks)\n"),
                      std::string::npos)
                << told;
        } else {
            EXPECT_EQ(save, pc::Error::DiskFull);
            EXPECT_EQ(remove, pc::Error::DiskFull);
            EXPECT_EQ(read_file("A.SEN"), "first");
            EXPECT_EQ(read_file("B.SEN"), "second");
            EXPECT_EQ(notices_, (std::vector<std::string>{"no backup of A.SEN: left as it was",
                                                          "no backup of B.SEN: left as it was"}));
            EXPECT_EQ(told.rfind("no backup of \"A.SEN\" could be kept: ", 0), 0u) << told;
            EXPECT_NE(told.find("; it is left as it was (DREVIN_SAVE_WITHOUT_BACKUP=1 changes files without a "
                                "backup)\n"),
                      std::string::npos)
                << told;
        }
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << "once a run: " << told;
        fs::remove("A.SEN");
        fs::remove("B.SEN");
    }
}

// A file over 64 MiB is kept too. Where the backup folder is on the game
// folder's file system the version is the old file itself, hard linked
// (its inode, no byte copied): the replace's rename leaves it to the link.
TEST_F(SafetyNetBackups, AReplacedFileOfAnySizeIsKeptAsAHardLink) {
    constexpr off_t kSize = 65L * 1024 * 1024;
    fs::create_directory("game");
    fs::current_path("game");
    const fs::path backups = scratch_.path() / "backups";
    const auto folder = with_backups(backups);
    for (const char* name : {"BIG.PAL", "GONE.SEN"}) {
        write_file(name, "head");
        ASSERT_EQ(::truncate(name, kSize), 0);
    }
    struct stat big {
    }, gone{};
    ASSERT_EQ(::stat("BIG.PAL", &big), 0);
    ASSERT_EQ(::stat("GONE.SEN", &gone), 0);
    EXPECT_FALSE(replace(*folder, "BIG.PAL", std::string(876, '\1')));
    EXPECT_FALSE(folder->remove_file("GONE.SEN"));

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
// no room, the replace is refused with "Disk full" and the file left whole.
TEST_F(SafetyNetBackups, AcrossFileSystemsTheVersionIsACopyOrTheReplaceIsRefused) {
    constexpr off_t kSize = 65L * 1024 * 1024;
    const fs::path game = scratch_.path() / "game", backups = scratch_.path() / "backups";
    fs::create_directories(game);
    fs::create_directories(backups);
    test_support::ScratchMount disk(backups, 1024 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a tmpfs here";
    fs::current_path(game);
    const auto folder = with_backups(backups);
    write_file("BIG.PAL", "head");
    ASSERT_EQ(::truncate("BIG.PAL", kSize), 0);
    EXPECT_FALSE(replace(*folder, "BIG.PAL", std::string(876, '\1')));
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
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(replace(*folder, "OTHER.PAL", std::string(876, '\1')), pc::Error::DiskFull);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file("OTHER.PAL"), std::string(300 * 1024, 'o'));
    EXPECT_TRUE(store.versions(game.string(), "OTHER.PAL").empty());
    EXPECT_EQ(notices_, std::vector<std::string>{"no backup of OTHER.PAL: left as it was"});
}

// A replace that fails after its backup was linked (here the game folder's
// disk is full) takes the link back: no version may stay the live file,
// which a later write in place would change.
TEST_F(SafetyNetBackups, AReplaceThatFailsTakesItsLinkBack) {
    const fs::path game = scratch_.path() / "game";
    fs::create_directories(game);
    test_support::ScratchMount disk(game, 256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a tmpfs here";
    const fs::path backups = game / "kept";  // on the same small disk, so a link reaches it
    const auto folder = with_backups(backups);
    write_file("A.PAL", std::string(2000, 'a'));
    write_file("B.PAL", "b");
    EXPECT_FALSE(replace(*folder, "B.PAL", std::string(876, '\1')));  // makes the backup folders
    disk.fill();
    EXPECT_EQ(replace(*folder, "A.PAL", std::string(876, '\1')), pc::Error::DiskFull);
    EXPECT_EQ(read_file("A.PAL"), std::string(2000, 'a'));
    struct stat live {};
    ASSERT_EQ(::stat("A.PAL", &live), 0);
    EXPECT_EQ(live.st_nlink, 1u) << "a backup still shares the live file's inode";
    EXPECT_TRUE(state::BackupStore(backups.string()).versions(game.string(), "A.PAL").empty());
}

}  // namespace
