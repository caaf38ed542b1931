// Opening a file to read it, whatever its name turns out to name: the open
// never blocks (a FIFO, a device), and the kind is checked on the descriptor
// that was opened, not on the name, so what was checked is what is read.
// The emulated PC's DOS files, the state folder and drevin all open so.
#pragma once

#include <string>
#include <sys/stat.h>

namespace files {

struct RegularFile {
    int fd = -1;               // a regular file, blocking again; the caller closes it
    struct stat info {};       // what was opened, when it was
    int error = 0;             // errno when nothing could be opened
    bool not_regular = false;  // opened, but a folder, FIFO, device or socket (closed again)
};

// A link is followed only when `follow_links` is set.
RegularFile open_regular_file(const std::string& path, bool follow_links);

// Why `file` was not opened, as messages say it: the system's words
// ("No such file or directory"), or "a FIFO, not a file" and the like.
std::string why_not_opened(const RegularFile& file);

}  // namespace files
