#include "state/backup_store.h"

#include <sys/stat.h>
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

#include "state/private_files.h"

namespace state {

namespace {

// Where the game folder's path is written, beside its files' folders. File
// keys are upper case, so no file's folder can take this name.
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

std::optional<std::string> real_path(const std::string& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

std::int64_t now_ms() {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// "000007-20240501T103005.123Z"
std::string version_name(int number, std::int64_t ms) {
    const time_t seconds = static_cast<time_t>(ms / 1000);
    tm utc {};
    ::gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%06d-%04d%02d%02dT%02d%02d%02d.%03dZ", number, utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
    return text;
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
    tm utc {};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    return VersionName{number, static_cast<std::int64_t>(::timegm(&utc)) * 1000 + milli};
}

namespace {

std::optional<BackupVersion> parse_version(const std::string& file_folder, const std::string& name) {
    const std::optional<VersionName> parsed = parse_version_name(name);
    if (!parsed) return std::nullopt;
    BackupVersion version;
    version.number = parsed->number;
    version.path = join(file_folder, name);
    version.saved_ms = parsed->saved_ms;
    struct stat info {};
    if (::stat(version.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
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
std::optional<std::string> claim_file_folder(const std::string& root, const std::string& folder,
                                             const std::string& key, std::string& error) {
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
        const bool written = write_new_private_file(key_folder, kFolderMark, std::as_bytes(std::span(text)),
                                                    write_error, exists);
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

bool same_bytes(const std::string& path, const Bytes& bytes) {
    std::string ignored;
    const auto kept = read_regular_file(path, kLargestBackup, ignored);
    return kept && *kept == bytes;
}

void drop_old_versions(const std::string& file_folder) {
    const std::vector<BackupVersion> versions = versions_in(file_folder);
    for (std::size_t i = kVersionsKept; i < versions.size(); ++i) ::unlink(versions[i].path.c_str());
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
        const bool keep_as_is =
            (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || (c == '.' && i > 0);
        if (c >= 'a' && c <= 'z') {
            key += static_cast<char>(c - 'a' + 'A');
        } else if (keep_as_is) {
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

bool BackupStore::keep(const std::string& given_folder, const std::string& name, std::string& error) const {
    const std::string folder = plain_folder(given_folder);
    const std::string key = file_key(name);
    if (key.empty()) {
        error = "\"" + name + "\" is not a file's name";
        return false;
    }
    const std::string path = join(folder, name);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) return true;
    std::string read_error;
    const std::optional<Bytes> bytes = read_regular_file(path, kLargestBackup, read_error);
    if (!bytes) {
        error = "cannot read " + path + ": " + read_error;
        return false;
    }
    if (bytes->empty()) return true;
    const std::optional<std::string> file_folder = claim_file_folder(root_, folder, key, error);
    if (!file_folder) return false;
    const std::vector<BackupVersion> existing = versions_in(*file_folder);
    if (!existing.empty() && same_bytes(existing.front().path, *bytes)) return true;
    int number = existing.empty() ? 1 : existing.front().number + 1;
    // Two runs keeping the same file at once each take their own number.
    for (int attempt = 0; attempt < 10; ++attempt, ++number) {
        bool exists = false;
        if (write_new_private_file(*file_folder, version_name(number, now_ms()), *bytes, error, exists)) {
            drop_old_versions(*file_folder);
            return true;
        }
        if (!exists) return false;
    }
    return false;
}

std::vector<BackupVersion> BackupStore::versions(const std::string& given_folder, const std::string& name) const {
    const std::string folder = plain_folder(given_folder);
    const std::string key = file_key(name);
    const std::string key_folder = join(root_, folder_key(folder));
    if (key.empty() || !owns_key_folder(key_folder, folder)) return {};
    return versions_in(join(key_folder, key));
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
