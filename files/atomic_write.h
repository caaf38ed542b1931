// The one way a whole file is written here: into a temporary file beside
// the target (locked until it has the name, so a sweep of leftovers leaves
// it alone), given its mode, flushed to the disk, then given the name, and
// the folder flushed so the name lasts too. The target holds its old bytes
// or all the new ones, never a part. Its calls go through the seam of
// files/system_calls.h.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

// A fill writes with the loops there; the calls go through the seam.
#include "files/file_io.h"
#include "files/system_calls.h"

namespace files {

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

// Flushes the folder's entries to the disk; "" is the current folder. A
// failure changes nothing, so it is not reported.
void sync_folder(const std::string& folder);

}  // namespace files
