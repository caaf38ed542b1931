#include "state/backup_store.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <sys/stat.h>

#include "files/file_io.h"
#include "state/private_files.h"

namespace state {

namespace {

// Where the game folder's path is written, beside its files' folders. A file
// of that name has its first letter escaped, so no file's folder takes it.
constexpr const char* kFolderMark = "folder";
constexpr std::size_t kLabelLength = 32;

bool safe_label_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// DOS's view of a name: upper case.
std::string dos_case(std::string name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

void sync_folder_of(const std::string& path) {
    const int fd = ::open(path.substr(0, path.find_last_of('/')).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::optional<std::string> real_path(const std::string& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

std::int64_t now_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

constexpr std::string_view kRestoreMark = "-restore";

// "000007-20240501T103005.123Z", "000008-20240501T103107.004Z-restore"
std::string version_name(int number, std::int64_t ms, KeepFor why) {
    const time_t seconds = static_cast<time_t>(ms / 1000);
    tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%06d-%04d%02d%02dT%02d%02d%02d.%03dZ", number, utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
    return std::string(text) + (why == KeepFor::Restore ? std::string(kRestoreMark) : "");
}

}  // namespace

std::optional<VersionName> parse_version_name(const std::string& name) {
    int number = 0, year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milli = 0;
    char zone = 0;
    int used = 0;
    // Every field is bounded and the whole name must be used (%n): a bad
    // number cannot pass.
    // NOLINTNEXTLINE(cert-err34-c)
    if (std::sscanf(name.c_str(), "%6d-%4d%2d%2dT%2d%2d%2d.%3d%c%n", &number, &year, &month, &day, &hour, &minute,
                    &second, &milli, &zone, &used) != 9 ||
        zone != 'Z' || static_cast<std::size_t>(used) != name.size() || number < 1) {
        return std::nullopt;
    }
    tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    return VersionName{number, static_cast<std::int64_t>(::timegm(&utc)) * 1000 + milli};
}

namespace {

std::optional<BackupVersion> parse_version(const std::string& file_folder, const std::string& entry) {
    const bool before_restore = entry.ends_with(kRestoreMark);
    const std::string name = before_restore ? entry.substr(0, entry.size() - kRestoreMark.size()) : entry;
    const std::optional<VersionName> parsed = parse_version_name(name);
    if (!parsed) return std::nullopt;
    BackupVersion version;
    version.number = parsed->number;
    version.before_restore = before_restore;
    version.path = join(file_folder, entry);
    version.saved_ms = parsed->saved_ms;
    struct stat info {};
    if (::lstat(version.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    version.size = static_cast<std::uint64_t>(info.st_size);
    return version;
}

std::vector<BackupVersion> versions_in(const std::string& file_folder) {
    std::vector<BackupVersion> versions;
    for (const std::string& entry : folder_entries(file_folder)) {
        if (auto version = parse_version(file_folder, entry)) versions.push_back(*version);
    }
    std::sort(versions.begin(), versions.end(),
              [](const BackupVersion& a, const BackupVersion& b) { return a.number > b.number; });
    return versions;
}

std::string folder_mark_text(const std::string& folder) { return folder + "\n"; }

// "/games/x/" and "/games/x" are one folder.
std::string plain_folder(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// The game folder's own place below the root, when it belongs to this
// folder: another folder whose key came out the same is never mixed in.
bool owns_key_folder(const std::string& key_folder, const std::string& folder) {
    std::string ignored;
    const auto mark = read_regular_file(join(key_folder, kFolderMark), 64 * 1024, ignored);
    if (!mark) return false;
    return std::string(reinterpret_cast<const char*>(mark->data()), mark->size()) == folder_mark_text(folder);
}

// Creates (or finds) the file's backup folder for keeping a backup.
std::optional<std::string> claim_file_folder(const std::string& root, const std::string& folder, const std::string& key,
                                             std::string& error) {
    if (!make_private_folder(root, error)) return std::nullopt;
    const auto real_root = real_path(root), real_folder = real_path(folder);
    if (real_root && real_folder && *real_root == *real_folder) {
        error = "the backup folder " + root + " is the game folder itself";
        return std::nullopt;
    }
    const std::string key_folder = join(root, folder_key(folder));
    if (!make_private_folder(key_folder, error)) return std::nullopt;
    if (!owns_key_folder(key_folder, folder)) {
        const std::string text = folder_mark_text(folder);
        bool exists = false;
        std::string write_error;
        const bool written =
            write_new_private_file(key_folder, kFolderMark, std::as_bytes(std::span(text)), write_error, exists);
        // Another run may have written the same mark meanwhile.
        if (!written && !(exists && owns_key_folder(key_folder, folder))) {
            error = exists ? key_folder + " belongs to another game folder" : write_error;
            return std::nullopt;
        }
    }
    const std::string file_folder = join(key_folder, key);
    if (!make_private_folder(file_folder, error)) return std::nullopt;
    return file_folder;
}

// The newest kVersionsKept of each kind stay.
void drop_old_versions(const std::string& file_folder) {
    int saves = 0, restores = 0;
    for (const BackupVersion& version : versions_in(file_folder)) {
        int& count = version.before_restore ? restores : saves;
        if (++count > kVersionsKept) ::unlink(version.path.c_str());
    }
}

bool same_inode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether a version holds the bytes at `path` already. A version that is
// still the live file itself (a run that linked it was killed before its
// rename) holds no bytes of its own: it goes, and is made afresh.
bool kept_already(const std::vector<BackupVersion>& versions, const std::string& path, const struct stat& entry,
                  std::uint64_t size) {
    for (const BackupVersion& version : versions) {
        struct stat info {};
        if (::lstat(version.path.c_str(), &info) != 0) continue;
        if (same_inode(info, entry)) {
            ::unlink(version.path.c_str());
            continue;
        }
        if (version.size == size && same_contents(version.path, path)) return true;
    }
    return false;
}

// The old file as a version: a hard link when the caller's rename or
// unlink will leave the inode to it alone; else a copy through a
// temporary. False with `exists` set when another run took the name.
bool make_version(const std::string& file_folder, const std::string& version, const std::string& path,
                  const struct stat& live, LinkRule rule, Kept& kept, std::string& error, bool& exists) {
    exists = false;
    const std::string target = join(file_folder, version);
    // One name only: a second one could be written in place after the rename.
    if (rule == LinkRule::RenamedOrGone && S_ISREG(live.st_mode) && live.st_nlink == 1) {
        // linkat without AT_SYMLINK_FOLLOW: the entry itself, never what a link points to.
        if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), 0) == 0) {
            struct stat linked {};
            if (::lstat(target.c_str(), &linked) == 0 && same_inode(linked, live)) {
                kept.linked_version = target;
                sync_folder_of(target);
                return true;
            }
            ::unlink(target.c_str());  // the file changed under us: copy what is there now
        } else if (errno == EEXIST) {
            exists = true;
            return false;
        }
    }
    const int from = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (from < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(from, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        ok = write_new_private_file(
            file_folder, version, [&](int to) { return files::copy_keeping_holes(from, to, info.st_size); }, error,
            exists);
    } else {
        error = path + " is not a plain file";
    }
    ::close(from);
    return ok;
}

}  // namespace

std::string folder_key(const std::string& given_folder) {
    const std::string folder = plain_folder(given_folder);
    std::string base = folder;
    base = base.substr(base.find_last_of('/') == std::string::npos ? 0 : base.find_last_of('/') + 1);
    std::string label;
    for (char c : base) label += safe_label_char(c) ? c : '_';
    if (label.size() > kLabelLength) label.resize(kLabelLength);
    if (label.empty()) label = "root";
    if (label.front() == '.') label.front() = '_';
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(folder)));
    return label + "-" + hash;
}

std::string file_key(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return "";
    std::string key;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool keep_as_is = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || (c == '.' && i > 0);
        // The mark's own name is escaped: no file's folder takes its place.
        if (keep_as_is && !(i == 0 && name == kFolderMark)) {
            key += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            key += escaped;
        }
    }
    return key;
}

std::string name_of_file_key(const std::string& key) {
    std::string name;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const auto value = key[i] == '%' ? hex_byte_at(key, i + 1) : std::nullopt;
        if (value) {
            name += static_cast<char>(*value);
            i += 2;
        } else {
            name += key[i];
        }
    }
    return name;
}

Kept BackupStore::keep(const std::string& given_folder, const std::string& name, std::string& error, KeepFor why,
                       LinkRule rule) const {
    const std::string folder = plain_folder(given_folder);
    const std::string key = file_key(name);
    if (key.empty()) {
        error = "\"" + name + "\" is not a file's name";
        return {};
    }
    const std::string path = join(folder, name);
    struct stat entry {};
    struct stat info {};
    if (::lstat(path.c_str(), &entry) != 0 || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size == 0) {
        return {true, {}};
    }
    const std::optional<std::string> file_folder = claim_file_folder(root_, folder, key, error);
    if (!file_folder) return {};
    if (kept_already(versions_in(*file_folder), path, entry, static_cast<std::uint64_t>(info.st_size)))
        return {true, {}};
    if (::lstat(path.c_str(), &entry) != 0) return {true, {}};  // gone meanwhile: nothing to keep
    int number = 1;
    for (const BackupVersion& version : versions_in(*file_folder)) number = std::max(number, version.number + 1);
    // Two runs keeping the same file at once each take their own number.
    for (int attempt = 0; attempt < 10; ++attempt, ++number) {
        bool exists = false;
        Kept kept{true, {}};
        if (make_version(*file_folder, version_name(number, now_ms(), why), path, entry, rule, kept, error, exists)) {
            drop_old_versions(*file_folder);
            return kept;
        }
        if (!exists) return {};
    }
    error = "cannot number a new version in " + *file_folder;
    return {};
}

void BackupStore::settle(const Kept& kept) {
    // The old file's inode is the version's alone now: the owner's only.
    if (!kept.linked_version.empty()) ::chmod(kept.linked_version.c_str(), 0600);
}

void BackupStore::withdraw(const Kept& kept) {
    if (!kept.linked_version.empty()) ::unlink(kept.linked_version.c_str());
}

std::string BackupStore::history_name(const std::string& given_folder, const std::string& name) const {
    const std::string folder = plain_folder(given_folder);
    const std::string key = file_key(name);
    const std::string key_folder = join(root_, folder_key(folder));
    if (key.empty() || !owns_key_folder(key_folder, folder)) return "";
    if (!versions_in(join(key_folder, key)).empty()) return name;
    // A file of exactly this name has only its own history, and it has none.
    struct stat info {};
    if (::lstat(join(folder, name).c_str(), &info) == 0) return "";
    std::string found;
    for (const std::string& entry : folder_entries(key_folder)) {
        if (entry == kFolderMark || entry.front() == '.') continue;
        const std::string kept = name_of_file_key(entry);
        if (dos_case(kept) != dos_case(name) || versions_in(join(key_folder, entry)).empty()) continue;
        if (!found.empty()) return "";  // case twins: the name must say which
        found = kept;
    }
    return found;
}

std::vector<BackupVersion> BackupStore::versions(const std::string& given_folder, const std::string& name) const {
    const std::string folder = plain_folder(given_folder);
    const std::string kept = history_name(folder, name);
    if (kept.empty()) return {};
    return versions_in(join(join(root_, folder_key(folder)), file_key(kept)));
}

std::vector<BackedUpFile> BackupStore::files(const std::string& given_folder) const {
    const std::string folder = plain_folder(given_folder);
    const std::string key_folder = join(root_, folder_key(folder));
    if (!owns_key_folder(key_folder, folder)) return {};
    std::vector<BackedUpFile> files;
    for (const std::string& entry : folder_entries(key_folder)) {
        if (entry == kFolderMark || entry.front() == '.') continue;
        BackedUpFile file{name_of_file_key(entry), versions_in(join(key_folder, entry))};
        if (!file.versions.empty()) files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(), [](const BackedUpFile& a, const BackedUpFile& b) { return a.name < b.name; });
    return files;
}

}  // namespace state
