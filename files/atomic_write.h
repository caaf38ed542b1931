// The one way a whole file is written here: into a temporary file beside
// the target (locked until it has the name, so a sweep of leftovers leaves
// it alone), given its mode, flushed to the disk, then given the name, and
// the folder flushed so the name lasts too. The target holds its old bytes
// or all the new ones, never a part.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>

namespace files {

// The calls that make a write last; tests put in their own to see that
// none is skipped or reordered, or to make one fail.
struct FileSystemCalls {
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    int (*fchmod)(int fd, mode_t mode);
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*link)(const char* from, const char* to);
};

const FileSystemCalls& system_calls();

// Puts `calls` in place of the system's for its lifetime.
class ScopedFileSystemCalls {
public:
    explicit ScopedFileSystemCalls(const FileSystemCalls& calls);
    ~ScopedFileSystemCalls();
    ScopedFileSystemCalls(const ScopedFileSystemCalls&) = delete;
    ScopedFileSystemCalls& operator=(const ScopedFileSystemCalls&) = delete;

private:
    const FileSystemCalls* outer_;
};

// The process's umask, read without changing it for good.
mode_t current_umask();

// A new file's permissions: 0666 less the umask, as open() would give.
mode_t usual_mode();

// How the finished temporary takes the target's name.
enum class NameTaking {
    Replace,     // renamed over whatever file has the name
    OnlyIfFree,  // linked: never replaces a file, even one that appears meanwhile
    // The same, and where the file system has no hard links the name is
    // reserved with an empty file first and the temporary renamed over it.
    OnlyIfFreeOrReserved,
};

struct WriteOptions {
    // The mkstemp template of the temporary; empty: ".NAME.drevin-XXXXXX"
    // beside the target.
    std::string temporary_template;
    // The file's mode; none keeps the temporary's own 0600.
    std::optional<mode_t> mode;
    NameTaking taking = NameTaking::Replace;
    // False leaves flushing the folder to the caller (sync_folder below).
    bool sync_folder = true;
};

struct WriteResult {
    int error = 0;              // errno of the failure; 0 when written
    bool no_temporary = false;  // it failed making the temporary file
    bool ok() const { return error == 0; }
};

// Writes the content into the temporary's descriptor; false with errno set.
using FillFile = std::function<bool(int fd)>;

// On failure the target is as it was and no temporary is left. A name
// already taken under OnlyIfFree fails with EEXIST.
WriteResult write_atomically(const std::string& target, const FillFile& fill, const WriteOptions& options = {});

// All of `bytes` at the descriptor's position; false with errno set (a
// write that takes nothing counts as a full disk).
bool write_all(int fd, std::span<const std::byte> bytes);

// Flushes the folder's entries to the disk; "" is the current folder. A
// failure changes nothing, so it is not reported.
void sync_folder(const std::string& folder);

}  // namespace files
