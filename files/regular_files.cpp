/*
 * Opens first and judges afterwards: the descriptor's own fstat decides whether the file is
 * accepted, and each refusal closes it. The caller gets either an open descriptor or the reason,
 * which why_not_opened puts into words.
 */
#include "files/regular_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace files {

namespace {

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "no regular file";
}

}  // namespace

RegularFile open_regular_file(const std::string& path, bool follow_links) {
    RegularFile file;
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang; O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        file.error = errno;
        return file;
    }
    if (::fstat(fd, &file.info) != 0) {
        file.error = errno;
        ::close(fd);
        return file;
    }
    if (!S_ISREG(file.info.st_mode)) {
        file.not_regular = true;
        ::close(fd);
        return file;
    }
    // Reads wait for the disk as usual from here on.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        file.error = errno;
        ::close(fd);
        return file;
    }
    file.fd = fd;
    return file;
}

std::string why_not_opened(const RegularFile& file) {
    // Tested first because error is still 0 in this case; info was kept to name the kind.
    if (file.not_regular) return std::string(kind_of(file.info.st_mode)) + ", not a file";
    return std::strerror(file.error);
}

}  // namespace files
