// The loops that move a file's bytes, through the seam: calls that take a
// little at a time or are interrupted are carried on, a write that takes
// nothing is a full disk, a failed read fails the read, and a copy keeps
// its holes.
#include "files/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "files/system_calls.h"

namespace {

namespace fs = std::filesystem;

// How the seam answers: at most `most` bytes a call, every other call
// interrupted first, or every call failing with `error` (0: none).
std::size_t most = 3;
bool interrupt = true;
int error = 0;
int calls_made = 0;

// A set error wins and leaves the counter alone. Otherwise odd-numbered calls fail with EINTR and
// even ones go through, counted across all three little_ calls together.
bool interrupted() {
    if (error != 0) {
        errno = error;
        return true;
    }
    if (interrupt && ++calls_made % 2 == 1) {
        errno = EINTR;
        return true;
    }
    return false;
}

// With most at 3, the 12 bytes of "a whole line" need at least four writes that succeed, so a loop
// that stops after one short write is caught.
ssize_t little_write(int fd, const void* data, std::size_t size) {
    return interrupted() ? -1 : ::write(fd, data, std::min(size, most));
}
ssize_t little_pwrite(int fd, const void* data, std::size_t size, off_t at) {
    return interrupted() ? -1 : ::pwrite(fd, data, std::min(size, most), at);
}
ssize_t little_pread(int fd, void* into, std::size_t size, off_t at) {
    return interrupted() ? -1 : ::pread(fd, into, std::min(size, most), at);
}
// Returns 0 without touching errno, so an ENOSPC seen by a test was set by the loop that called
// it.
ssize_t no_write(int, const void*, std::size_t) { return 0; }
ssize_t no_pwrite(int, const void*, std::size_t, off_t) { return 0; }

// Starts from the current table, so the calls not replaced here keep working as they did.
files::FileSystemCalls little_calls() {
    files::FileSystemCalls calls = files::system_calls();
    calls.write = little_write;
    calls.pwrite = little_pwrite;
    calls.pread = little_pread;
    return calls;
}

class FileIo : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "file-io-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        // These are globals that tests change, so each test starts from the same values; a
        // leftover EIO would fail the next one.
        most = 3;
        interrupt = true;
        error = 0;
        calls_made = 0;
    }
    void TearDown() override {
        if (fd_ >= 0) ::close(fd_);
        fs::remove_all(folder_);
    }
    // One descriptor is kept at a time: a second call closes the one handed out before. There is
    // no O_TRUNC, so a file the test has already filled keeps its bytes.
    int open_file(const std::string& name) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = ::open((folder_ / name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        return fd_;
    }
    std::string slurp(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path folder_;
    int fd_ = -1;
};

// A view, not a copy: it is good only while the string lives. A temporary made from a literal
// lasts to the end of the full expression, long enough for the call it is passed to.
std::span<const std::byte> bytes_of(const std::string& text) { return std::as_bytes(std::span(text)); }

TEST_F(FileIo, ShortAndInterruptedCallsAreCarriedOn) {
    const files::FileSystemCalls calls = little_calls();
    const files::ScopedFileSystemCalls seam(calls);
    const int fd = open_file("A");
    ASSERT_TRUE(files::write_all(fd, bytes_of("a whole line")));
    ASSERT_TRUE(files::write_all_at(fd, bytes_of("WHOLE"), 2));
    EXPECT_EQ(slurp("A"), "a WHOLE line");

    std::string into(20, '.');
    // Twenty bytes are asked for from offset 2 of a 12-byte file, so 10 are left. The loop has to
    // go on past the 3-byte answers until the end of the file.
    EXPECT_EQ(files::read_at(fd, std::as_writable_bytes(std::span(into)), 2), 10) << "fewer only at the end";
    EXPECT_EQ(into.substr(0, 10), "WHOLE line");

    std::string all;
    // The writes above moved the file position, yet the whole text is expected, from its first
    // byte.
    EXPECT_TRUE(files::read_all(fd, [&](std::span<const std::byte> piece) {
        all.append(reinterpret_cast<const char*>(piece.data()), piece.size());
        return true;
    }));
    EXPECT_EQ(all, "a WHOLE line");
}

TEST_F(FileIo, AWriteThatTakesNothingIsAFullDisk) {
    files::FileSystemCalls calls = files::system_calls();
    calls.write = no_write;
    calls.pwrite = no_pwrite;
    const files::ScopedFileSystemCalls seam(calls);
    const int fd = open_file("A");
    // Cleared before each call, so an ENOSPC from earlier cannot pass for this one's.
    errno = 0;
    EXPECT_FALSE(files::write_all(fd, bytes_of("x")));
    EXPECT_EQ(errno, ENOSPC);
    errno = 0;
    EXPECT_FALSE(files::write_all_at(fd, bytes_of("x"), 5));
    EXPECT_EQ(errno, ENOSPC);
}

TEST_F(FileIo, AFailedReadFailsTheRead) {
    std::ofstream(folder_ / "A") << "bytes";
    const int fd = open_file("A");
    interrupt = false;
    error = EIO;
    const files::FileSystemCalls calls = little_calls();
    const files::ScopedFileSystemCalls seam(calls);
    std::string into(5, '.');
    EXPECT_EQ(files::read_at(fd, std::as_writable_bytes(std::span(into)), 0), -1);
    EXPECT_EQ(errno, EIO);
    bool took = false;
    // The callback records that it ran: a read that fails at once must hand over no piece.
    EXPECT_FALSE(files::read_all(fd, [&](std::span<const std::byte>) { return took = true; }));
    EXPECT_EQ(errno, EIO);
    EXPECT_FALSE(took);
}

TEST_F(FileIo, ReadAllStopsWhenTold) {
    std::ofstream(folder_ / "A") << std::string(200 * 1024, 'r');
    const int fd = open_file("A");
    int pieces = 0;
    // Refusing the second piece ends the reading but is not a failure, so the result is still
    // true. The file must be large enough to come in more than one piece.
    EXPECT_TRUE(files::read_all(fd, [&](std::span<const std::byte>) { return ++pieces < 2; }));
    EXPECT_EQ(pieces, 2);
}

// Data at both ends of 64 MiB: the copy has the same bytes in a few blocks;
// a copy longer than the file leaves the rest a hole; a full disk midway
// fails it.
TEST_F(FileIo, TheCopyKeepsHoles) {
    constexpr off_t kSize = 64L * 1024 * 1024;
    const int from = open_file("FROM");
    ASSERT_TRUE(files::write_all_at(from, bytes_of("head"), 0));
    ASSERT_TRUE(files::write_all_at(from, bytes_of("tail"), kSize - 4));
    // Opened directly, because open_file would close the source.
    const int to = ::open((folder_ / "TO").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(to, 0);
    EXPECT_TRUE(files::copy_keeping_holes(from, to, kSize + 100));
    struct stat info {};
    ASSERT_EQ(::fstat(to, &info), 0);
    EXPECT_EQ(info.st_size, kSize + 100);
    // st_blocks counts units of 512 bytes. The limit of 8 MiB leaves room for coarse allocation,
    // yet is far below the 64 MiB of a full copy; the temporary folder's file system has to
    // support holes.
    EXPECT_LT(info.st_blocks * 512, 8L * 1024 * 1024) << "the holes were written out";
    std::string head(4, '\0'), tail(4, '\0');
    ASSERT_EQ(::pread(to, head.data(), 4, 0), 4);
    ASSERT_EQ(::pread(to, tail.data(), 4, kSize - 4), 4);
    EXPECT_EQ(head, "head");
    EXPECT_EQ(tail, "tail");

    files::FileSystemCalls calls = files::system_calls();
    // Only pwrite is replaced, so the source is still read normally and the failure comes from
    // writing the copy.
    calls.pwrite = no_pwrite;
    const files::ScopedFileSystemCalls seam(calls);
    errno = 0;
    EXPECT_FALSE(files::copy_keeping_holes(from, to, kSize));
    EXPECT_EQ(errno, ENOSPC);
    ::close(to);
}

}  // namespace
