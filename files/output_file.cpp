#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "files/temp_files.h"

namespace fs = std::filesystem;

namespace files {

namespace {

bool write_all(int fd, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

// A new file gets the usual permissions (or the ones asked for); a replaced
// one keeps its own.
mode_t mode_for(const std::string& path, std::optional<unsigned> wanted) {
    struct stat existing;
    if (::stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
    if (wanted) return static_cast<mode_t>(*wanted);
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void sync_folder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The folders a DeferredFolderSync waits to sync; none while there is none.
std::optional<std::set<fs::path>> deferred_folders;

void sync_folder_now_or_later(const fs::path& folder) {
    if (deferred_folders)
        deferred_folders->insert(folder);
    else
        sync_folder(folder);
}

std::string exists_message() {
    return "already exists (give --force to replace it)";
}

// Gives the finished temporary file its name; false with `error` set.
bool take_name(shared::formats::LockedTemporary& temp, const std::string& path, bool force, std::string& error) {
    if (force) {
        if (temp.rename_to(path)) return true;
        error = std::strerror(errno);
        return false;
    }
    // link() fails rather than replace a file, even one that appeared meanwhile.
    if (::link(temp.path().c_str(), path.c_str()) == 0) return true;
    if (errno == EEXIST) {
        error = exists_message();
        return false;
    }
    // EMLINK: the web build's in-memory file system has no hard links at all.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV && errno != EMLINK) {
        error = std::strerror(errno);
        return false;
    }
    // A file system without hard links: reserve the name with O_EXCL, then
    // move the finished file over our own empty reservation.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno == EEXIST ? exists_message() : std::strerror(errno);
        return false;
    }
    ::close(fd);
    if (temp.rename_to(path)) return true;
    error = std::strerror(errno);
    ::unlink(path.c_str());
    return false;
}

}  // namespace

bool write_output(const std::string& path, std::span<const std::byte> bytes, bool force, std::string& error,
                  std::optional<unsigned> mode) {
    std::error_code ec;
    if (!force && fs::exists(fs::symlink_status(path, ec))) {
        error = exists_message();
        return false;
    }
    if (fs::is_directory(path, ec)) {
        error = "is a folder";
        return false;
    }
    // A FIFO, a device (as root, /dev/null is the system's) or a socket is no
    // output file to replace, and neither is a link to one.
    if (fs::exists(fs::symlink_status(path, ec)) && !fs::is_regular_file(fs::status(path, ec))) {
        error = "is not a regular file (--force replaces regular files only)";
        return false;
    }
    fs::path target(path);
    fs::path folder = target.parent_path();
    // Locked until it has the name: an editor starting here leaves it alone.
    shared::formats::LockedTemporary temp(
        (folder / shared::formats::temporary_template(target.filename().string())).string());
    if (!temp.ok()) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = write_all(temp.fd(), bytes) && ::fchmod(temp.fd(), mode_for(path, mode)) == 0 && ::fsync(temp.fd()) == 0;
    if (!ok) error = std::strerror(errno);
    // After link() the temporary's own name goes as `temp` does.
    if (ok) ok = take_name(temp, path, force, error);
    if (ok) sync_folder_now_or_later(folder);
    return ok;
}

bool write_output(const std::string& path, const std::string& text, bool force, std::string& error) {
    return write_output(path, std::as_bytes(std::span(text)), force, error);
}

DeferredFolderSync::DeferredFolderSync() {
    if (deferred_folders) return;  // an outer one syncs
    deferred_folders.emplace();
    owner_ = true;
}

DeferredFolderSync::~DeferredFolderSync() {
    if (!owner_) return;
    for (const fs::path& folder : *deferred_folders) sync_folder(folder);
    deferred_folders.reset();
}

bool is_exists_error(const std::string& error) { return error == exists_message(); }

}  // namespace files
