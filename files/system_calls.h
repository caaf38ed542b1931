// The system calls that write, read and name files here, behind one seam:
// tests put in their own to see that none is skipped or reordered, or to
// make one fail with the error a real disk gives (ENOSPC, EIO, EXDEV).
// The atomic writer, the write-all and read-all loops and the copy that
// keeps holes all call through it.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace files {

struct FileSystemCalls {
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    ssize_t (*pwrite)(int fd, const void* data, std::size_t size, off_t offset);
    ssize_t (*pread)(int fd, void* into, std::size_t size, off_t offset);
    int (*fchmod)(int fd, mode_t mode);
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*link)(const char* from, const char* to);
};

// The system's own calls.
const FileSystemCalls& system_calls();

// The calls in force: the system's, or a test's.
const FileSystemCalls& calls();

// Puts `calls` in place of the ones in force for its lifetime.
class ScopedFileSystemCalls {
public:
    explicit ScopedFileSystemCalls(const FileSystemCalls& calls);
    ~ScopedFileSystemCalls();
    ScopedFileSystemCalls(const ScopedFileSystemCalls&) = delete;
    ScopedFileSystemCalls& operator=(const ScopedFileSystemCalls&) = delete;

private:
    const FileSystemCalls* outer_;
};

}  // namespace files
