#include "state/private_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <sys/stat.h>

#include "files/atomic_write.h"
#include "files/file_io.h"
#include "files/regular_files.h"
#include "files/temp_files.h"

namespace state {

namespace {

// What same_contents compares at a time.
constexpr std::size_t kChunk = 64 * 1024;

// stat follows links, so a link to a folder counts as a folder; a failing stat counts as none.
bool is_folder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Closes the descriptor on whichever return path is taken. Make it only after the open has
// succeeded, and don't copy it, or the descriptor is closed twice.
struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

}  // namespace

std::string join(const std::string& folder, const std::string& name) {
    // Without this, an empty folder would turn "name" into "/name", a path at the root.
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Works from the deepest part upwards: for "/a/b/c" it calls itself for "/a/b", then "/a", until
// one exists, and creates the missing ones on the way back. The slash > 0 test stops the recursion
// before an empty path, which would be refused.
bool make_private_folder(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no folder named";
        return false;
    }
    if (is_folder(path)) return true;
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_private_folder(path.substr(0, slash), error)) return false;
    // EEXIST is no failure yet: another process may have made the folder since the check above,
    // and for "a/b/" the recursion has just made "a/b". The test that follows decides whether what
    // is there is a folder.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!is_folder(path)) {
        error = path + " is not a folder";
        return false;
    }
    return true;
}

bool is_private_temporary(std::string_view entry) {
    // Must equal the number of X's in the template that write_new_private_file builds, or
    // leftovers are no longer recognised. The shortest match has 9 characters, such as
    // ".a.Xy12Zq", with its second dot at index 9 - 6 - 1 = 2.
    constexpr std::size_t kRandomPart = 6;
    // A dot, at least one character of the name, a dot, the random part.
    if (entry.size() < 3 + kRandomPart || entry[0] != '.' || entry[entry.size() - kRandomPart - 1] != '.') return false;
    for (char c : entry.substr(entry.size() - kRandomPart)) {
        // The cast matters: isalnum is undefined for negative values, which a plain char above
        // 0x7F can have.
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool write_new_private_file(const std::string& folder, const std::string& name, std::span<const std::byte> bytes,
                            std::string& error, bool& exists) {
    // The lambda holds a view, not a copy, so the caller's bytes must stay alive until the call
    // returns.
    return write_new_private_file(
        folder, name, [bytes](int fd) { return files::write_all(fd, bytes); }, error, exists);
}

bool write_new_private_file(const std::string& folder, const std::string& name, const FillFile& fill,
                            std::string& error, bool& exists) {
    exists = false;
    // What a run killed while writing here left goes first; a live
    // writer's file is locked and stays.
    files::remove_stale_files(folder, is_private_temporary);
    files::WriteOptions options;
    // The temporary lies in the target's own folder, so both are on one file system and the name
    // can be taken without copying.
    options.temporary_template = join(folder, "." + name + ".XXXXXX");  // 0600, as mkstemp makes it
    options.taking = files::NameTaking::OnlyIfFree;
    const std::string target = join(folder, name);
    const files::WriteResult written = files::write_atomically(target, fill, options);
    // Tested first because the target's name has not come into play yet, so `exists` stays false
    // here.
    if (written.no_temporary) {
        error = "cannot write in " + folder + ": " + std::strerror(written.error);
        return false;
    }
    if (!written.ok()) {
        exists = written.error == EEXIST;
        error = "cannot write " + target + ": " + std::strerror(written.error);
        return false;
    }
    return true;
}

std::optional<Bytes> read_regular_file(const std::string& path, std::uint64_t limit, std::string& error) {
    // A pipe in the file's place must not hang the caller.
    const files::RegularFile opened = files::open_regular_file(path, true);
    if (opened.fd < 0) {
        error = opened.not_regular ? "not a plain file" : std::strerror(opened.error);
        return std::nullopt;
    }
    const int fd = opened.fd;
    const FileCloser closer{fd};
    const struct stat& info = opened.info;
    if (static_cast<std::uint64_t>(info.st_size) > limit) {
        error = "larger than " + std::to_string(limit) + " bytes";
        return std::nullopt;
    }
    Bytes bytes;
    bool too_large = false;
    const bool read = files::read_all(fd, [&](std::span<const std::byte> piece) {
        bytes.insert(bytes.end(), piece.begin(), piece.end());
        too_large = bytes.size() > limit;
        return !too_large;
    });
    if (!read) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    if (too_large) {
        error = "larger than " + std::to_string(limit) + " bytes";
        return std::nullopt;
    }
    return bytes;
}

bool same_contents(const std::string& a, const std::string& b) {
    const int fa = ::open(a.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fa < 0) return false;
    const FileCloser close_a{fa};
    const int fb = ::open(b.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fb < 0) return false;
    const FileCloser close_b{fb};
    struct stat ia {};
    struct stat ib {};
    if (::fstat(fa, &ia) != 0 || ::fstat(fb, &ib) != 0 || !S_ISREG(ia.st_mode) || !S_ISREG(ib.st_mode) ||
        ia.st_size != ib.st_size) {
        return false;
    }
    if (ia.st_dev == ib.st_dev && ia.st_ino == ib.st_ino) return true;
    std::vector<std::byte> one(kChunk), two(kChunk);
    for (std::int64_t at = 0;;) {
        const ssize_t n = files::read_at(fa, one, at);
        const ssize_t m = files::read_at(fb, two, at);
        if (n < 0 || m < 0 || n != m) return false;
        if (n == 0) return true;
        if (!std::equal(one.begin(), one.begin() + n, two.begin())) return false;
        at += n;
    }
}

std::vector<std::string> folder_entries(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        // Copied at once, since the next readdir may overwrite the entry. The order is the
        // folder's own, so a caller that needs one must sort.
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

std::optional<unsigned char> hex_byte_at(const std::string& text, std::size_t at) {
    if (at + 2 > text.size()) return std::nullopt;
    unsigned value = 0;
    const char* first = text.data() + at;
    const auto [end, error] = std::from_chars(first, first + 2, value, 16);
    // from_chars stops at the first character that is no digit, so "4G" ends one short and is
    // refused, while "4A" gives 74.
    if (error != std::errc() || end != first + 2) return std::nullopt;
    return static_cast<unsigned char>(value);
}

}  // namespace state
