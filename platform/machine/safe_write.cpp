/*
 * Builds the new contents in a hidden temporary in the current directory and renames it over the
 * target as the last step that can fail. Permissions and fsync come before the rename, so the name
 * never points at half-flushed bytes. Errors travel as errno until error_of turns them into a DOS
 * error.
 */
#include "platform/machine/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/machine/backups.h"

namespace pc::machine {

namespace {

Error error_of(int err) { return err == ENOSPC || err == EDQUOT ? Error::DiskFull : Error::PathFileAccess; }

mode_t mode_for(const std::string& name) {
    struct stat info {};
    if (::stat(name.c_str(), &info) == 0) return info.st_mode & 07777;
    // The mask can only be read by setting it, so it is zeroed and put straight back. A mask of
    // 022 gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool write_all(int fd, std::span<const std::byte> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero return sets no errno, so one is supplied for error_of, which reports it as
            // DiskFull.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The rename itself reaches the disk; a failure here changes nothing.
void sync_directory() {
    const int dir = ::open(".", O_RDONLY | O_DIRECTORY);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}

}  // namespace

bool is_read_only(const std::string& name) {
    struct stat info {};
    // A missing file counts as writable, which lets replace_file create it.
    if (::stat(name.c_str(), &info) != 0) return false;
    return (info.st_mode & 0222) == 0 || ::access(name.c_str(), W_OK) != 0;
}

std::optional<Error> replace_file(const std::string& name, std::span<const std::byte> bytes) {
    if (is_read_only(name)) return Error::PathFileAccess;
    keep_backup(name);
    // Hidden (a leading dot) so a find in progress never sees it.
    std::string temp_name = "." + name + ".XXXXXX";
    std::vector<char> temp(temp_name.begin(), temp_name.end());
    temp.push_back('\0');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return error_of(errno);
    bool ok = write_all(fd, bytes) && ::fchmod(fd, mode_for(name)) == 0 && ::fsync(fd) == 0;
    // Saved now because close and unlink may overwrite errno.
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.data(), name.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.data());
        return error_of(err);
    }
    sync_directory();
    return std::nullopt;
}

}  // namespace pc::machine
