#include "shared/formats/temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>

namespace shared::formats {

namespace {

constexpr std::string_view kMark = ".drevin-";
constexpr std::size_t kRandomPart = 6;

// The coarse clock is the one the kernel stamps files with: a file written
// after the start never reads as older than it, as it could against the
// finer clock.
timespec now() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return t;
}

// Taken as the program loads, before any run of it can write a file.
const timespec process_start = now();

bool older_than_start(const struct stat& info) {
    const timespec& m = info.st_mtim;
    if (m.tv_sec != process_start.tv_sec) return m.tv_sec < process_start.tv_sec;
    return m.tv_nsec < process_start.tv_nsec;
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

int remove_stale_temporaries(const std::string& folder) {
    const std::string dir_name = folder.empty() ? "." : folder;
    DIR* dir = ::opendir(dir_name.c_str());
    if (!dir) return 0;
    int removed = 0;
    const int dir_fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!is_our_temporary(entry->d_name)) continue;
        struct stat info {};
        // The entry itself: a link of that name is not ours to follow.
        if (::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || !older_than_start(info)) continue;
        if (::unlinkat(dir_fd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace shared::formats
