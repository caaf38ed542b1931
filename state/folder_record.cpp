#include "state/folder_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "files/file_io.h"
#include "formats/dos_name.h"
#include "state/line_escape.h"
#include "state/private_files.h"

namespace state {

namespace {

constexpr std::string_view kCountPrefix = "# start files: ";
constexpr std::string_view kFilePrefix = "# start file: ";
constexpr std::string_view kUnreadable = "unreadable: ";
// What follows the count says what each file's line holds.
constexpr std::string_view kWithModes = " (size, FNV-1a 64 hash, mode, name of each file the program can see)";

std::optional<std::string> real_path(const std::string& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

// A link the program reads through: to a plain file in this same folder.
bool plain_file_through_link(const std::string& path, const std::string& real_folder) {
    // stat follows the link, so the type tested is the target's; a dangling link fails here.
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) return false;
    const std::optional<std::string> real = real_path(path);
    if (!real) return false;
    const std::size_t slash = real->rfind('/');
    // For "/games/x/A.DAT" the last slash is at 8, which leaves "/games/x"; a file directly below
    // the root would leave nothing, hence the "/".
    const std::string folder = slash == 0 ? "/" : real->substr(0, slash);
    return slash != std::string::npos && folder == real_folder;
}

// Zeros pad the hash to 16 digits, the only length the reader accepts.
std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// The whole text must be one unsigned number: "12x", "-5", an empty text and a value past 64 bits
// all give nothing.
std::optional<std::uint64_t> number_in(std::string_view text, int base = 10) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
};

}  // namespace

// Takes the hash so far, so a file can be fed in chunks: "ab" and then "c" gives the same result
// as "abc".
std::uint64_t fnv1a_64(std::uint64_t hash, const void* bytes, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

std::optional<FileHash> hash_file(const std::string& path, std::string& error) {
    // O_NONBLOCK: a pipe in the file's place must not hang the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    const FdCloser closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "not a plain file";
        return std::nullopt;
    }
    FileHash result{0, kFnvStart};
    const bool read = files::read_all(fd, [&](std::span<const std::byte> piece) {
        result.hash = fnv1a_64(result.hash, piece.data(), piece.size());
        result.size += piece.size();
        return true;
    });
    if (!read) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    return result;
}

std::optional<std::vector<RecordedFile>> record_folder(const std::string& folder, std::string& error) {
    const std::optional<std::string> real_folder = real_path(folder);
    DIR* dir = real_folder ? ::opendir(folder.c_str()) : nullptr;
    if (!dir) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.front() != '.' && formats::is_dos_name(name)) names.push_back(name);
    }
    ::closedir(dir);
    std::vector<RecordedFile> files;
    for (const std::string& name : names) {
        const std::string path = join(folder, name);
        struct stat own {};
        if (::lstat(path.c_str(), &own) != 0) continue;
        const bool plain =
            S_ISREG(own.st_mode) || (S_ISLNK(own.st_mode) && plain_file_through_link(path, *real_folder));
        if (!plain) continue;
        RecordedFile file{name, static_cast<std::uint64_t>(own.st_size), std::nullopt, std::nullopt};
        // The mode of what the program reads: a link's file's.
        if (struct stat read{}; ::stat(path.c_str(), &read) == 0) file.mode = read.st_mode & 07777;
        std::string ignored;
        if (const std::optional<FileHash> hashed = hash_file(path, ignored)) {
            file.size = hashed->size;
            file.hash = hashed->hash;
        }
        files.push_back(std::move(file));
    }
    return files;
}

std::vector<std::string> folder_record_lines(const std::string& folder) {
    std::string error;
    const std::optional<std::vector<RecordedFile>> files = record_folder(folder, error);
    if (!files) return {std::string(kCountPrefix) + std::string(kUnreadable) + escape_for_line(error)};
    std::vector<std::string> lines{std::string(kCountPrefix) + std::to_string(files->size()) + std::string(kWithModes)};
    for (const RecordedFile& file : *files) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", file.mode.value_or(0) & 07777);
        lines.push_back(std::string(kFilePrefix) + std::to_string(file.size) + " " +
                        (file.hash ? hex(*file.hash) : "-") + " " + mode + " " + escape_for_line(file.name));
    }
    return lines;
}

bool FolderRecordReader::read(std::string_view line) {
    if (line.starts_with(kCountPrefix)) {
        const std::string_view rest = line.substr(kCountPrefix.size());
        if (rest.starts_with(kUnreadable)) {
            unreadable_ = unescape_line(std::string(rest.substr(kUnreadable.size())));
        } else if (const auto count = number_in(rest.substr(0, rest.find(' '))); count && !count_ && *count < 100000) {
            count_ = static_cast<long>(*count);
            with_modes_ = rest.find(' ') != std::string_view::npos && rest.substr(rest.find(' ')) == kWithModes;
        } else if (bad_line_.empty()) {
            bad_line_ = std::string(line);
        }
        return true;
    }
    if (!line.starts_with(kFilePrefix)) return false;
    const std::string_view rest = line.substr(kFilePrefix.size());
    const std::size_t first = rest.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : rest.find(' ', first + 1);
    const auto size = first == std::string_view::npos ? std::nullopt : number_in(rest.substr(0, first));
    const std::string_view hash_text =
        second == std::string_view::npos ? std::string_view{} : rest.substr(first + 1, second - first - 1);
    const auto hash = hash_text.size() == 16 ? number_in(hash_text, 16) : std::nullopt;
    std::size_t name_at = second == std::string_view::npos ? second : second + 1;
    std::optional<std::uint64_t> mode;
    if (with_modes_ && name_at != std::string_view::npos) {
        const std::size_t third = rest.find(' ', name_at);
        if (third != std::string_view::npos && third - name_at <= 4)
            mode = number_in(rest.substr(name_at, third - name_at), 8);
        name_at = mode ? third + 1 : std::string_view::npos;
    }
    if (!size || (!hash && hash_text != "-") || name_at == std::string_view::npos || name_at >= rest.size()) {
        if (bad_line_.empty()) bad_line_ = std::string(line);
        return true;
    }
    files_.push_back({unescape_line(std::string(rest.substr(name_at))), *size, hash,
                      mode ? std::optional<unsigned>(static_cast<unsigned>(*mode)) : std::nullopt});
    return true;
}

std::optional<std::vector<RecordedFile>> FolderRecordReader::done(std::string& error) const {
    // The order matters: an unreadable folder or a bad count line also leaves count_ unset, and
    // would otherwise be reported as a session without a record.
    if (!unreadable_.empty()) {
        error = "the session's folder could not be read when it began (" + unreadable_ + ")";
    } else if (!bad_line_.empty()) {
        error = "its record of the folder has a bad line: " + bad_line_;
    } else if (!count_) {
        // A record cut short shows up here; a count of 0 with no files passes and gives an empty
        // list.
        error =
            "it does not record the files its folder held when the session began (it was written before that "
            "record was kept)";
    } else if (files_.size() != static_cast<std::size_t>(*count_)) {
        error =
            "its record of the folder names " + std::to_string(files_.size()) + " files of " + std::to_string(*count_);
    } else {
        return files_;
    }
    return std::nullopt;
}

}  // namespace state
