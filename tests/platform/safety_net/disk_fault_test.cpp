// The safety net's folder on disks that fail: a full disk, a read-only one,
// a folder no one may write, a writer killed halfway, and the faults a real
// disk will not give on demand (ENOSPC, EDQUOT, EIO, EXDEV), put in through
// the file library's seam of system calls. Whatever happens, the old file
// is whole, its backup (if one was linked) is taken back, and no temporary
// is left; the platform's error says what happened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "files/atomic_write.h"
#include "files/system_calls.h"
#include "files/temp_files.h"
#include "platform/pc/game_folder.h"
#include "platform/safety_net/safe_folder.h"
#include "state/backup_store.h"
#include "tests/common/scratch_mount.h"
#include "tests/platform/pc/fake_host.h"

namespace {

namespace fs = std::filesystem;
using pc::Error;

void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

pc::WriteNewFile writing(const std::string& bytes) {
    return [bytes](pc::NewFile& file) { return file.write_at(0, std::as_bytes(std::span(bytes))); };
}

// What the seam saw, in order: "write", "pwrite", "pread", "fchmod", "fsync
// file", "fsync folder", "rename", "link" (many reads or writes in a row
// are one step).
std::vector<std::string> seen;
// The call that fails once, with the errno it gives, from the moment the
// new file's writer starts (`armed`): what the backups did before stays
// as it was. None when empty.
std::string failing;
int failing_errno = 0;
bool armed = false;
// Run at the first write of a new file's bytes.
std::function<void()> at_first_write;

bool fails(const std::string& call) {
    if (call == "pwrite" && at_first_write) std::exchange(at_first_write, nullptr)();
    const bool piece = call == "pwrite" || call == "pread" || call == "write";
    if (seen.empty() || seen.back() != call || !piece) seen.push_back(call);
    if (!armed || call != failing) return false;
    armed = false;
    errno = failing_errno;
    return true;
}

ssize_t seam_write(int fd, const void* data, std::size_t size) { return fails("write") ? -1 : ::write(fd, data, size); }
ssize_t seam_pwrite(int fd, const void* data, std::size_t size, off_t at) {
    return fails("pwrite") ? -1 : ::pwrite(fd, data, size, at);
}
ssize_t seam_pread(int fd, void* into, std::size_t size, off_t at) {
    return fails("pread") ? -1 : ::pread(fd, into, size, at);
}
int seam_fchmod(int fd, mode_t mode) { return fails("fchmod") ? -1 : ::fchmod(fd, mode); }
int seam_fsync(int fd) {
    struct stat info {};
    ::fstat(fd, &info);
    return fails(S_ISDIR(info.st_mode) ? "fsync folder" : "fsync file") ? -1 : ::fsync(fd);
}
int seam_rename(const char* from, const char* to) { return fails("rename") ? -1 : ::rename(from, to); }
int seam_link(const char* from, const char* to) { return fails("link") ? -1 : ::link(from, to); }

const files::FileSystemCalls kSeam{seam_write, seam_pwrite, seam_pread, seam_fchmod,
                                   seam_fsync, seam_rename, seam_link};

class SafetyNetFaults : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory("game");
        fs::current_path("game");
        game_ = fs::current_path();
        seen.clear();
        failing.clear();
        armed = false;
        at_first_write = nullptr;
    }

    std::shared_ptr<pc::GameFolder> folder(bool backups = false) const {
        pc::safety_net::FolderOptions options;
        if (backups) options.backup_folder = (scratch_.path() / "backups").string();
        return pc::safety_net::make_safe_folder(std::move(options));
    }
    std::vector<state::BackupVersion> versions(const std::string& name) const {
        return state::BackupStore((scratch_.path() / "backups").string()).versions(game_.string(), name);
    }

    pc::testing::ScratchDir scratch_;
    fs::path game_;
};

// The new bytes go to the disk before they take the name, and the name
// before the replace counts as done; the old bytes are kept before any of
// that, so a crash at any point leaves them somewhere.
TEST_F(SafetyNetFaults, KeepsTheOldBytesThenWritesFlushesAndNames) {
    write_file("LEVEL.SEN", "old bytes");
    {
        const files::ScopedFileSystemCalls seam(kSeam);
        EXPECT_FALSE(folder()->replace_file("LEVEL.SEN", 0640, writing("new bytes")));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"pwrite", "fchmod", "fsync file", "rename", "fsync folder"}));
    EXPECT_EQ(read_file("LEVEL.SEN"), "new bytes");
    EXPECT_EQ(fs::status("LEVEL.SEN").permissions(), fs::perms(0640));

    write_file("OTHER.SEN", "other old");
    std::vector<state::BackupVersion> before_the_write;
    at_first_write = [&] { before_the_write = versions("OTHER.SEN"); };
    {
        const files::ScopedFileSystemCalls seam(kSeam);
        EXPECT_FALSE(folder(true)->replace_file("OTHER.SEN", std::nullopt, writing("other new")));
    }
    ASSERT_EQ(before_the_write.size(), 1u) << "the new bytes were written before the old ones were kept";
    EXPECT_EQ(read_file(before_the_write[0].path), "other old");
    EXPECT_EQ(read_file("OTHER.SEN"), "other new");
}

// Whatever call fails, the old file stays whole with no backup sharing it,
// no temporary is left, and the error is the platform's for that errno.
TEST_F(SafetyNetFaults, AFailedCallKeepsTheOldFileAndLeavesNothing) {
    struct Case {
        const char* call;
        int error;
        Error expected;
    };
    const Case cases[] = {
        {"pwrite", ENOSPC, Error::DiskFull},      {"pwrite", EDQUOT, Error::DiskFull},
        {"pwrite", EIO, Error::PathFileAccess},   {"pread", EIO, Error::PathFileAccess},
        {"fchmod", EPERM, Error::PathFileAccess}, {"fsync file", EIO, Error::PathFileAccess},
        {"rename", EXDEV, Error::PathFileAccess}, {"rename", EIO, Error::PathFileAccess},
    };
    for (const Case& c : cases) {
        for (const bool backups : {false, true}) {
            SCOPED_TRACE(std::string(c.call) + " gives " + std::strerror(c.error) + (backups ? ", with backups" : ""));
            write_file("LEVEL.SEN", "old bytes");
            failing = c.call;
            failing_errno = c.error;
            std::optional<Error> result;
            {
                const int old = ::open("LEVEL.SEN", O_RDONLY | O_CLOEXEC);
                ASSERT_GE(old, 0);
                const files::ScopedFileSystemCalls seam(kSeam);
                // The old bytes, then the change: a read and a write.
                result = folder(backups)->replace_file("LEVEL.SEN", std::nullopt, [&](pc::NewFile& file) {
                    armed = true;
                    const std::string change = "N";
                    return file.copy_old(old, 9) && file.write_at(0, std::as_bytes(std::span(change)));
                });
                ::close(old);
            }
            EXPECT_EQ(result, c.expected);
            EXPECT_EQ(read_file("LEVEL.SEN"), "old bytes");
            struct stat live {};
            ASSERT_EQ(::stat("LEVEL.SEN", &live), 0);
            EXPECT_EQ(live.st_nlink, 1u) << "a backup still shares the live file";
            EXPECT_TRUE(versions("LEVEL.SEN").empty());
            EXPECT_EQ(names_in(game_), std::vector<std::string>{"LEVEL.SEN"}) << "a temporary was left";
        }
    }
}

// A real full disk: the old file stays and no temporary is left; a new
// name is not made.
TEST_F(SafetyNetFaults, AFullDiskKeepsTheOldFile) {
    write_file("LEVEL.SEN", "old bytes");
    test_support::ScratchMount disk(game_, 256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a tmpfs here";
    disk.fill();
    const auto safe = folder();
    EXPECT_EQ(safe->replace_file("LEVEL.SEN", std::nullopt, writing(std::string(1092, 's'))), Error::DiskFull);
    EXPECT_EQ(safe->replace_file("NEWONE.SEN", std::nullopt, writing(std::string(1092, 's'))), Error::DiskFull);
    EXPECT_EQ(read_file("LEVEL.SEN"), "old bytes");
    EXPECT_EQ(names_in(game_), (std::vector<std::string>{"FILLER.BIN", "LEVEL.SEN"}));
}

// A read-only disk, and a folder no one may write in (for root too): the
// file is neither replaced nor removed, and nothing is made.
TEST_F(SafetyNetFaults, AFolderThatCannotBeWrittenChangesNothing) {
    write_file("LEVEL.SEN", "old bytes");
    std::vector<std::string> notices;
    pc::safety_net::FolderOptions options;
    options.notice = [&](const std::string& text) { notices.push_back(text); };
    const auto safe = pc::safety_net::make_safe_folder(std::move(options));
    auto check = [&] {
        notices.clear();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(safe->replace_file("LEVEL.SEN", std::nullopt, writing("new")), Error::PathFileAccess);
        EXPECT_EQ(safe->replace_file("NEWONE.SEN", std::nullopt, writing("new")), Error::PathFileAccess);
        EXPECT_EQ(safe->remove_file("LEVEL.SEN"), Error::PathFileAccess);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(read_file("LEVEL.SEN"), "old bytes");
        EXPECT_EQ(names_in(game_), std::vector<std::string>{"LEVEL.SEN"});
        // The program's report names no reason; the host's line does, on
        // standard error and as a notice.
        const std::string why = ::geteuid() == 0 ? "Read-only file system" : "Permission denied";
        const std::vector<std::string> lines = {"cannot save LEVEL.SEN: " + why, "cannot save NEWONE.SEN: " + why,
                                                "cannot remove LEVEL.SEN: " + why};
        EXPECT_EQ(notices, lines);
        EXPECT_EQ(said, lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n");
    };
    {
        const test_support::ReadOnlyFolder read_only(game_);
        if (!read_only.ok()) GTEST_SKIP() << "no right to make a folder read-only for root";
        SCOPED_TRACE("a read-only folder");
        check();
    }
    test_support::ScratchMount disk(game_, 256 * 1024);
    if (!disk.mounted() || !disk.make_read_only()) GTEST_SKIP() << "no right to mount a tmpfs here";
    SCOPED_TRACE("a read-only disk");
    check();
}

// A folder in the name's place is never replaced, nor anything in it.
TEST_F(SafetyNetFaults, AFolderInTheNamesPlaceStays) {
    fs::create_directories("GONE.DAT/inside");
    EXPECT_EQ(folder()->replace_file("GONE.DAT", std::nullopt, writing("new")), Error::PathFileAccess);
    EXPECT_TRUE(fs::is_directory("GONE.DAT/inside"));
    EXPECT_EQ(names_in(game_), std::vector<std::string>{"GONE.DAT"});
}

// A new file gets the permissions a plain create would, a replaced one the
// mode it is given (its own); a link is replaced by a plain file and what
// it pointed to stays.
TEST_F(SafetyNetFaults, ModesAndLinks) {
    const mode_t mask = files::current_umask();
    const auto safe = folder();
    EXPECT_FALSE(safe->replace_file("NEW.SEN", std::nullopt, writing("n")));
    EXPECT_EQ(fs::status("NEW.SEN").permissions(), fs::perms(0666 & ~mask));
    EXPECT_FALSE(safe->replace_file("NEW.SEN", 0604, writing("m")));
    EXPECT_EQ(fs::status("NEW.SEN").permissions(), fs::perms(0604));
    write_file("REAL.SEN", "real");
    fs::create_symlink("REAL.SEN", "LINK.SEN");
    EXPECT_FALSE(safe->replace_file("LINK.SEN", std::nullopt, writing("plain")));
    EXPECT_FALSE(fs::is_symlink("LINK.SEN"));
    EXPECT_EQ(read_file("LINK.SEN"), "plain");
    EXPECT_EQ(read_file("REAL.SEN"), "real");
}

// The old file's bytes copied into the new one keep its holes: a 1 GiB
// file with a few bytes costs a few blocks.
TEST_F(SafetyNetFaults, TheOldFilesHolesStayHoles) {
    constexpr off_t kGiB = 1024L * 1024 * 1024;
    write_file("BIG.SEN", "head");
    ASSERT_EQ(::truncate("BIG.SEN", kGiB), 0);
    const int old = ::open("BIG.SEN", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old, 0);
    const std::string tail = "tail";
    EXPECT_FALSE(folder()->replace_file("BIG.SEN", std::nullopt, [&](pc::NewFile& file) {
        return file.copy_old(old, kGiB) && file.write_at(kGiB - 4, std::as_bytes(std::span(tail)));
    }));
    ::close(old);
    struct stat info {};
    ASSERT_EQ(::stat("BIG.SEN", &info), 0);
    EXPECT_EQ(info.st_size, kGiB);
    EXPECT_LT(info.st_blocks * 512, 64L * 1024 * 1024) << "the holes were written out";
    std::ifstream in("BIG.SEN", std::ios::binary);
    std::string head(4, '\0'), end(4, '\0');
    in.read(head.data(), 4);
    in.seekg(kGiB - 4);
    in.read(end.data(), 4);
    EXPECT_EQ(head, "head");
    EXPECT_EQ(end, "tail");
}

// A run killed while it writes leaves the old file whole. Its temporary is
// ours and locked while it lives, so a sweep leaves it; once it is dead
// the next start's sweep takes it.
TEST_F(SafetyNetFaults, ARunKilledMidReplaceKeepsTheOldFile) {
    write_file("LEVEL.SEN", "old bytes");
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(told[0]);
        folder()->replace_file("LEVEL.SEN", std::nullopt, [&](pc::NewFile& file) {
            const std::string half = "new";
            if (!file.write_at(0, std::as_bytes(std::span(half))) || ::write(told[1], "w", 1) != 1) ::_exit(1);
            ::pause();  // killed here
            return true;
        });
        ::_exit(2);
    }
    ::close(told[1]);
    char byte = 0;
    ASSERT_EQ(::read(told[0], &byte, 1), 1);
    ::close(told[0]);
    const std::vector<std::string> names = names_in(game_);
    ASSERT_EQ(names.size(), 2u);
    const std::string temporary = names[0] == "LEVEL.SEN" ? names[1] : names[0];
    EXPECT_TRUE(files::is_our_temporary(temporary)) << temporary;
    // Made to look older than this run, as a killed run's leftovers are.
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, temporary.c_str(), old, 0), 0);
    EXPECT_EQ(files::remove_stale_temporaries("."), 0) << "a live writer's temporary was taken";

    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(read_file("LEVEL.SEN"), "old bytes");
    EXPECT_EQ(files::remove_stale_temporaries("."), 1);
    EXPECT_EQ(names_in(game_), std::vector<std::string>{"LEVEL.SEN"});
}

}  // namespace
