#include "files/temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sys/file.h>
#include <sys/stat.h>

namespace files {

namespace {

constexpr std::string_view kMark = ".drevin-";
constexpr std::size_t kRandomPart = 6;

}  // namespace

std::string temporary_template(std::string_view name) {
    return "." + std::string(name) + std::string(kMark) + std::string(kRandomPart, 'X');
}

bool is_our_temporary(std::string_view entry) {
    const std::size_t tail = kMark.size() + kRandomPart;
    // A dot, at least one character of the name, the mark, the random part.
    if (entry.size() < 2 + tail || entry[0] != '.') return false;
    if (entry.substr(entry.size() - tail, kMark.size()) != kMark) return false;
    for (char c : entry.substr(entry.size() - kRandomPart)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

LockedTemporary::LockedTemporary(const std::string& path_template) {
    // A sweep that locked the new file before we did has removed it: then
    // another one is made. Where the file system has no locks the file is
    // written unlocked, as it was before locks.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = path_template;
        const int fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0) return;
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat info {};
        if (::fstat(fd, &info) == 0 && info.st_nlink > 0) {
            fd_ = fd;
            path_ = std::move(path);
            return;
        }
        ::close(fd);
    }
    errno = EEXIST;
}

LockedTemporary::~LockedTemporary() {
    if (fd_ < 0) return;
    const int saved = errno;
    if (!renamed_) ::unlink(path_.c_str());
    ::close(fd_);  // the lock goes with the last descriptor
    errno = saved;
}

bool LockedTemporary::rename_to(const std::string& target, int (*rename)(const char*, const char*)) {
    if (rename(path_.c_str(), target.c_str()) != 0) return false;
    renamed_ = true;
    return true;
}

int remove_stale_files(const std::string& folder, bool (*ours)(std::string_view entry)) {
    const std::string dir_name = folder.empty() ? "." : folder;
    DIR* dir = ::opendir(dir_name.c_str());
    if (!dir) return 0;
    int removed = 0;
    const int dir_fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!ours(entry->d_name)) continue;
        struct stat info {};
        // The entry itself: a link of that name is not ours to follow.
        if (::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode)) continue;
        const int fd = ::openat(dir_fd, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        // Locked: a live writer still has it. Unlocked, and still the file of
        // that name: nobody writes it any more.
        struct stat locked {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &locked) == 0 && locked.st_ino == info.st_ino &&
            locked.st_dev == info.st_dev && ::unlinkat(dir_fd, entry->d_name, 0) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

int remove_stale_temporaries(const std::string& folder) { return remove_stale_files(folder, is_our_temporary); }

}  // namespace files
