// The one writer of whole files under faults: every save, output, picture
// and private file goes through it, so a file is never left half new. Real
// files in a real folder; a fault the disk will not give on demand comes
// through the writer's seam of system calls.
#include "files/atomic_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "files/temp_files.h"
#include "tests/common/scratch_mount.h"

namespace {

namespace fs = std::filesystem;
using files::NameTaking;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

files::FillFile fill_with(const std::string& text) {
    return [text](int fd) { return files::write_all(fd, std::as_bytes(std::span(text))); };
}

// What the seam saw, in order: "write", "fchmod", "fsync file", "rename",
// "link", "fsync folder".
std::vector<std::string> seen;
// The call that fails, with the errno it gives; none when empty.
std::string failing;
int failing_errno = 0;

bool fails(const std::string& call) {
    seen.push_back(call);
    if (call != failing) return false;
    errno = failing_errno;
    return true;
}

ssize_t seam_write(int fd, const void* data, std::size_t size) {
    // Many writes are one step: only the first is noted.
    if (seen.empty() || seen.back() != "write") {
        if (fails("write")) return -1;
    }
    return ::write(fd, data, size);
}
int seam_fchmod(int fd, mode_t mode) { return fails("fchmod") ? -1 : ::fchmod(fd, mode); }
int seam_fsync(int fd) {
    struct stat info {};
    ::fstat(fd, &info);
    return fails(S_ISDIR(info.st_mode) ? "fsync folder" : "fsync file") ? -1 : ::fsync(fd);
}
int seam_rename(const char* from, const char* to) { return fails("rename") ? -1 : ::rename(from, to); }
int seam_link(const char* from, const char* to) { return fails("link") ? -1 : ::link(from, to); }

const files::FileSystemCalls kSeam{seam_write, ::pwrite, ::pread, seam_fchmod, seam_fsync, seam_rename, seam_link};

class AtomicWrite : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "atomic-write-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        target_ = folder_ / "LEVEL.SEN";
        seen.clear();
        failing.clear();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    void write_old() const { std::ofstream(target_, std::ios::binary) << "old bytes"; }

    // The names in the folder besides the target.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path() != target_) names.push_back(entry.path().filename().string());
        return names;
    }

    files::WriteResult write(const std::string& text, NameTaking taking = NameTaking::Replace) const {
        files::WriteOptions options;
        options.mode = 0640;
        options.taking = taking;
        const files::ScopedFileSystemCalls seam(kSeam);
        return files::write_atomically(target_.string(), fill_with(text), options);
    }

    fs::path folder_, target_;
};

// The content is on the disk before it takes the name, and the name before
// the write counts as done: a dropped or moved fsync, rename or link fails.
TEST_F(AtomicWrite, FlushesTheFileThenNamesItThenFlushesTheFolder) {
    struct Case {
        const char* name;
        NameTaking taking;
        bool old_file;
        const char* naming;
    };
    const Case cases[] = {
        {"replace over an old file", NameTaking::Replace, true, "rename"},
        {"replace where there was none", NameTaking::Replace, false, "rename"},
        {"only if free", NameTaking::OnlyIfFree, false, "link"},
        {"only if free or reserved", NameTaking::OnlyIfFreeOrReserved, false, "link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(target_);
        if (c.old_file) write_old();
        seen.clear();
        ASSERT_TRUE(write("new bytes", c.taking).ok());
        EXPECT_EQ(seen, (std::vector<std::string>{"write", "fchmod", "fsync file", c.naming, "fsync folder"}));
        EXPECT_EQ(slurp(target_), "new bytes");
        EXPECT_EQ(fs::status(target_).permissions(), fs::perms(0640));
        EXPECT_TRUE(leftovers().empty());
    }
}

// Whatever call fails, the old file stays whole and no temporary is left.
TEST_F(AtomicWrite, AFailedCallKeepsTheOldFileAndLeavesNoTemporary) {
    struct Case {
        const char* call;
        int error;
    };
    const Case cases[] = {
        {"write", ENOSPC}, {"write", EIO}, {"fchmod", EPERM}, {"fsync file", EIO}, {"rename", EXDEV}, {"rename", EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " gives " + std::strerror(c.error));
        write_old();
        seen.clear();
        failing = c.call;
        failing_errno = c.error;
        const files::WriteResult result = write("new bytes");
        EXPECT_EQ(result.error, c.error);
        EXPECT_FALSE(result.no_temporary);
        EXPECT_EQ(slurp(target_), "old bytes");
        EXPECT_TRUE(leftovers().empty());
    }
}

// Where the file system has no hard links, a name that must be free is
// reserved first; where it must be free and no link can be made, nothing
// is written. A taken name is never replaced.
TEST_F(AtomicWrite, ANameThatMustBeFreeIsNeverTaken) {
    failing = "link";
    failing_errno = EXDEV;
    ASSERT_TRUE(write("new bytes", NameTaking::OnlyIfFreeOrReserved).ok());
    EXPECT_EQ(slurp(target_), "new bytes");
    EXPECT_TRUE(leftovers().empty());

    fs::remove(target_);
    EXPECT_EQ(write("new bytes", NameTaking::OnlyIfFree).error, EXDEV);
    EXPECT_FALSE(fs::exists(target_));
    EXPECT_TRUE(leftovers().empty());

    failing.clear();
    for (NameTaking taking : {NameTaking::OnlyIfFree, NameTaking::OnlyIfFreeOrReserved}) {
        write_old();
        EXPECT_EQ(write("new bytes", taking).error, EEXIST);
        EXPECT_EQ(slurp(target_), "old bytes");
        EXPECT_TRUE(leftovers().empty());
    }
}

// A real full disk: the old file stays, no temporary is left.
TEST_F(AtomicWrite, AFullDiskKeepsTheOldFile) {
    const fs::path start = fs::current_path();
    write_old();
    {
        test_support::ScratchMount disk(folder_, 64 * 1024);
        if (!disk.mounted()) {
            fs::current_path(start);
            GTEST_SKIP() << "cannot mount a tmpfs here";
        }
        disk.fill();
        const files::WriteResult result = write(std::string(256 * 1024, 'x'));
        EXPECT_TRUE(result.error == ENOSPC || result.no_temporary) << std::strerror(result.error);
        EXPECT_EQ(slurp(target_), "old bytes");
        fs::remove(folder_ / "FILLER.BIN");
        EXPECT_TRUE(leftovers().empty());
    }
    fs::current_path(start);
}

// A writer killed mid-write leaves the old file whole. Its temporary is
// locked while it lives, so a sweep leaves it; once it is dead nobody holds
// it, and the sweep takes it.
TEST_F(AtomicWrite, AWriterKilledMidWriteKeepsTheOldFile) {
    write_old();
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(told[0]);
        files::write_atomically(target_.string(), [&](int fd) {
            const bool half = ::write(fd, "new", 3) == 3;
            if (!half || ::write(told[1], "w", 1) != 1) ::_exit(1);
            ::pause();  // killed here
            return true;
        });
        ::_exit(2);
    }
    ::close(told[1]);
    char byte = 0;
    ASSERT_EQ(::read(told[0], &byte, 1), 1);
    ::close(told[0]);
    std::vector<std::string> temporaries = leftovers();
    ASSERT_EQ(temporaries.size(), 1u);
    EXPECT_TRUE(files::is_our_temporary(temporaries[0]));
    // Made to look older than this run, as a killed run's leftovers are.
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder_ / temporaries[0]).c_str(), old, 0), 0);
    EXPECT_EQ(files::remove_stale_temporaries(folder_.string()), 0);

    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(slurp(target_), "old bytes");
    EXPECT_EQ(files::remove_stale_temporaries(folder_.string()), 1);
    EXPECT_TRUE(leftovers().empty());
}

}  // namespace
