#include "files/temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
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

// Takes the lock of a temporary we just made; false when a sweep that
// locked it first has removed it meanwhile (then another one is made).
bool locked_and_still_there(int fd) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_nlink > 0;
}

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
        if (locked_and_still_there(fd)) {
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

namespace {

// The plain files and links in the open folder `dir_fd`, then the folder
// `name` itself from `parent_fd`; false when something else keeps it.
bool remove_folder(int parent_fd, const char* name, int dir_fd) {
    const int list_fd = ::dup(dir_fd);
    DIR* dir = list_fd < 0 ? nullptr : ::fdopendir(list_fd);
    if (!dir) {
        if (list_fd >= 0) ::close(list_fd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entry_name = entry->d_name;
        if (entry_name == "." || entry_name == "..") continue;
        struct stat info {};
        if (::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) {
            ::unlinkat(dir_fd, entry->d_name, 0);
        }
    }
    ::closedir(dir);
    return ::unlinkat(parent_fd, name, AT_REMOVEDIR) == 0;
}

}  // namespace

LockedTemporaryFolder::LockedTemporaryFolder(const std::string& path_template) {
    // As for a file: a sweep that locked the new folder first has removed
    // it, and another one is made.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = path_template;
        if (!::mkdtemp(path.data())) return;
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return;
        if (locked_and_still_there(fd)) {
            fd_ = fd;
            path_ = std::move(path);
            return;
        }
        ::close(fd);
    }
    errno = EEXIST;
}

LockedTemporaryFolder::~LockedTemporaryFolder() {
    if (fd_ < 0) return;
    const int saved = errno;
    if (!renamed_) {
        const std::size_t slash = path_.find_last_of('/');
        const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
        const int parent_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent_fd >= 0) {
            remove_folder(parent_fd, path_.c_str() + (slash == std::string::npos ? 0 : slash + 1), fd_);
            ::close(parent_fd);
        }
    }
    ::close(fd_);  // the lock goes with the last descriptor
    errno = saved;
}

bool LockedTemporaryFolder::rename_to(const std::string& target) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) return false;
    renamed_ = true;
    return true;
#else
    // No way to rename without replacing (the page's file system): refused.
    (void)target;
    errno = ENOSYS;
    return false;
#endif
}

int remove_stale_folders(const std::string& folder, bool (*ours)(std::string_view entry)) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    const int dir_fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!ours(entry->d_name)) continue;
        struct stat info {};
        if (::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode)) continue;
        const int fd = ::openat(dir_fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // Locked: a live builder still fills it.
        struct stat locked {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &locked) == 0 && locked.st_ino == info.st_ino &&
            locked.st_dev == info.st_dev && remove_folder(dir_fd, entry->d_name, fd)) {
            ++removed;
        }
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

int remove_stale_temporaries(const std::string& folder) { return remove_stale_files(folder, is_our_temporary); }

}  // namespace files
